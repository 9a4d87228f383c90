// A modeless page while the script runs: the messages are taken by the run host's waits, which
// hand them to the dialog layer first, so Tab, Shift+Tab and Escape work as on a modal page.
#include <windows.h>

#include <chrono>

#include <gtest/gtest.h>

#include "test_page.h"
#include "vantrel/dialogs/win/dialog_layer.h"
#include "vantrel/script/win/windows_run_host.h"

namespace vantrel::dialogs::win {
namespace {

using namespace std::chrono_literals;
using namespace test_page;  // NOLINT: the page builders

class ModelessPage : public ::testing::Test {
 protected:
  void SetUp() override {
    layer = DialogLayer::Create("C:\\");
    (void)layer->LoadDefinition("1", TestPage("Modeless keys"), "keys.dfm", {});
    dialog = layer->FindDialog("1");
    ASSERT_EQ(layer->ShowDialog("1", false).code, 0);
    dialog->FindComponent("btnCancel")->SetHandler(ComponentEvent::kClick, [this] { ++cancelClicks; });
  }

  HWND Control(const char* name) { return reinterpret_cast<HWND>(dialog->FindComponent(name)->NativeHandle()); }

  // A key pressed on the focused control, taken by the host's wait as the only message queued.
  void PressKey(WPARAM key) {
    host.ProcessMessages();
    ::PostMessageA(::GetFocus(), WM_KEYDOWN, key, 0);
    host.HandleOneMessage(500ms);
  }

  script::win::WindowsRunHost host;
  std::unique_ptr<DialogLayer> layer;
  DialogForm* dialog = nullptr;
  int cancelClicks = 0;
};

TEST_F(ModelessPage, KeysReachTheLayerOnlyThroughTheHostsFilter) {
  ::SetFocus(Control("chkAccept"));
  PressKey(VK_TAB);
  PressKey(VK_ESCAPE);
  EXPECT_EQ(::GetFocus(), Control("chkAccept")) << "without the filter a check box ignores Tab";
  EXPECT_EQ(cancelClicks, 0);

  host.SetMessageFilter([this](MSG& message) { return layer->PreTranslate(message); });
  PressKey(VK_TAB);
  // The definition's order: the check box, then the group box's checked radio button.
  EXPECT_EQ(::GetFocus(), Control("radA"));
  PressKey(VK_ESCAPE);
  EXPECT_EQ(cancelClicks, 1);

  host.SetMessageFilter(nullptr);
  ::SetFocus(Control("chkAccept"));
  PressKey(VK_TAB);
  EXPECT_EQ(::GetFocus(), Control("chkAccept"));
}

}  // namespace
}  // namespace vantrel::dialogs::win
