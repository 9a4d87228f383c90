// A page on a screen of 144 pixels per inch: the definition's bounds (pixels at 96) and its font
// scale by one and a half, and properties still read and write the definition's units. The screen's
// DPI is read when a process starts, so the test sets it in its own prefix and runs itself again.
#include <windows.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "test_page.h"
#include "vantrel/dialogs/win/dialog_layer.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::dialogs::win {
namespace {

using namespace test_page;  // NOLINT: the page builders

constexpr const char* kChildVariable = "VANTREL_DIALOG_DPI_CHILD";
constexpr DWORD kDpi = 144;

void CheckScaledPage() {
  ASSERT_EQ(ScreenDpi(), static_cast<int>(kDpi));
  auto layer = DialogLayer::Create("C:\\");
  HWND window = layer->LoadDefinition("1", TestPage("Scaled page"), "scaled.dfm", {});
  ASSERT_EQ(layer->ShowDialog("1", false).code, 0);
  DialogForm& dialog = *layer->FindDialog("1");
  const auto handle = [&](const char* name) {
    return reinterpret_cast<HWND>(dialog.FindComponent(name)->NativeHandle());
  };

  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(client.bottom, 450);
  RECT next{};
  ::GetWindowRect(handle("btnNext"), &next);
  ::MapWindowPoints(HWND_DESKTOP, handle("pnlButtons"), reinterpret_cast<POINT*>(&next), 2);
  EXPECT_EQ(next.left, 345);
  EXPECT_EQ(next.top, 18);
  EXPECT_EQ(next.right - next.left, 113);  // 75 * 1.5, rounded the way the edges are
  LOGFONTA font{};
  ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(handle("edtFolder"), WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(font.lfHeight, -17);

  Component& edit = *dialog.FindComponent("edtFolder");
  EXPECT_EQ(edit.Property("Left"), "16");
  EXPECT_EQ(edit.Property("Width"), "240");
  ASSERT_TRUE(edit.SetProperty("Left", "40"));
  RECT moved{};
  ::GetWindowRect(handle("edtFolder"), &moved);
  ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&moved), 2);
  EXPECT_EQ(moved.left, 60);
  EXPECT_EQ(edit.Property("Left"), "40");
}

TEST(DialogDpi, PagesScaleWithTheScreen) {
  if (std::getenv(kChildVariable) != nullptr) {
    CheckScaledPage();
    return;
  }
  platform::UniqueHkey desktop;
  ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_SET_VALUE, desktop.put()),
            ERROR_SUCCESS);
  const DWORD dpi = kDpi;
  ASSERT_EQ(::RegSetValueExA(desktop.get(), "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi),
            ERROR_SUCCESS);

  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, sizeof self);
  std::string commandLine = "\"" + std::string(self) + "\" --gtest_filter=DialogDpi.*";
  ::SetEnvironmentVariableA(kChildVariable, "1");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started =
      ::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  ::SetEnvironmentVariableA(kChildVariable, nullptr);
  ASSERT_TRUE(started) << ::GetLastError();
  platform::UniqueHandle child(process.hProcess);
  platform::UniqueHandle thread(process.hThread);
  ASSERT_EQ(::WaitForSingleObject(child.get(), 120000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  ::GetExitCodeProcess(child.get(), &exitCode);
  ::RegDeleteValueA(desktop.get(), "LogPixels");
  EXPECT_EQ(exitCode, 0u) << "the page at 144 pixels per inch (its output is above)";
}

}  // namespace
}  // namespace vantrel::dialogs::win
