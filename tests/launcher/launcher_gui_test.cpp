// Interactive runs of setup.exe driven from this process: the launcher's message boxes, the start
// windows on the screen, the exit codes after OK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "launcher_test_support.h"
#include "vantrel/launcher/setup_splash.h"
#include "vantrel/launcher/window_placement.h"
#include "window_driver.h"

namespace vantrel::launcher {
namespace {

namespace fs = std::filesystem;
using testing::RunningProgram;

constexpr char kProject[] = "title: Interactive\ncommand: Display Dialog\n| welcome\n";

// A message file for lang.loc: the first record in "English" with the launcher's own slots
// translated, so the boxes can be told apart from the built-in texts.
std::string TranslatedMessages() {
  std::string out;
  for (std::size_t k = 0; k < 126; ++k) {
    if (k == 1) out += "Ressource d'installation introuvable";
    else if (k == 2) out += "Echec de la decompression";
    else if (k == 22) out += "Assistant Vantrel";
    else out += "message " + std::to_string(k);
    out += "\r\n";
  }
  return out;
}

struct Stop {
  const char* name;
  void (*arrange)(const fs::path& setupFolder);
  DWORD exitCode;
  const char* text;
};

const Stop kStops[] = {
    {"no_payload",
     [](const fs::path& f) {
       fs::copy_file(e2e::BinFolder() / "setup.exe", f / "setup.exe", fs::copy_options::overwrite_existing);
     },
     13, "For internal use only"},
    {"archive_missing", [](const fs::path& f) { fs::remove(f / "setup.res"); }, 14, "Ressource d'installation introuvable"},
    {"archive_damaged", [](const fs::path& f) { e2e::WriteFileBytes(f / "setup.res", "damaged"); }, 15,
     "Echec de la decompression"},
    // A page definition that is not one is a damaged payload too.
    {"definition_unreadable",
     [](const fs::path& f) { testing::WriteArchive((f / "setup.res").string(), {{"welcome.dfm", "not a definition"}}); },
     15, "Echec de la decompression"},
};

class InteractiveStop : public ::testing::TestWithParam<Stop> {};

// Each early stop shows one message box (translated caption and text, error icon, owned by the
// initialisation window); after OK the process ends with the stop's code.
TEST_P(InteractiveStop, ShowsOneMessageBoxThenEndsWithItsCode) {
  const Stop& c = GetParam();
  e2e::ScratchFolder scratch("gui");
  const fs::path setup = e2e::BuildSetupFolder(
      e2e::WriteProject(scratch / "project", kProject, {{"payload/welcome.dfm", testing::PageDefinition("Welcome")}, {"lang.loc", TranslatedMessages()}}),
      scratch / "setup");
  c.arrange(setup.parent_path());

  RunningProgram program(setup.string(), {});
  HWND box = testing::WaitForProcessWindow(program.ProcessId(), "#32770");
  ASSERT_NE(box, nullptr) << "no message box appeared";
  const testing::MessageBoxView view = testing::ReadMessageBox(box);
  EXPECT_EQ(view.caption, "Assistant Vantrel");
  EXPECT_EQ(view.text, c.text);
  EXPECT_TRUE(view.hasIcon);
  EXPECT_EQ(view.buttons.size(), 1u);
  EXPECT_EQ(view.owner, testing::FindProcessWindow(program.ProcessId(), kInitialisationWindowClass));
  EXPECT_NE(view.owner, nullptr);

  testing::PressFirstButton(box);
  EXPECT_EQ(program.Wait(), std::optional<DWORD>(c.exitCode));
}

INSTANTIATE_TEST_SUITE_P(Cases, InteractiveStop, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

// An interactive modal page waits for the user; its Next button (role 1) ends the display, and the
// script reads NEXT from the result variable (it then ends with exit code 6).
TEST(ModalPage, WaitsForNextAndTheScriptReadsTheResult) {
  e2e::ScratchFolder scratch("modal");
  const fs::path setup = e2e::BuildSetupFolder(
      e2e::WriteProject(scratch / "project",
                        "title: Modal Page\n"
                        "command: Display Dialog\n| page\n| RES\n| TRUE\n"
                        "command: If\n| RES\n| 0\n| NEXT\n"
                        "command: Terminate with Exit Code\n| 6\n"
                        "command: End\n",
                        {{"payload/page.dfm", testing::PageDefinition("First Page", true)}}),
      scratch / "setup");

  RunningProgram program(setup.string(), {});
  HWND page = testing::WaitForProcessWindow(program.ProcessId(), "VantrelDialog");
  ASSERT_NE(page, nullptr) << "no page appeared";
  // Bound before it was shown: the caption carries the title suffix.
  EXPECT_EQ(testing::WindowText(page), "First Page - Vantrel Wizard");
  EXPECT_EQ(program.Wait(std::chrono::milliseconds(500)), std::nullopt) << "the modal page did not wait";

  testing::PressFirstButton(page);
  EXPECT_EQ(program.Wait(), std::optional<DWORD>(6));
}

// The splash and the initialisation window on the screen, while the missing-archive box holds the
// run: their rectangles follow the placement rules, and the screenshot shows the splash picture and
// the logo where the windows are.
TEST(StartWindowsOnScreen, SplashAndInitialisationWindowAsPlacedAndPainted) {
  e2e::ScratchFolder scratch("shot");
  const fs::path setup = e2e::BuildSetupFolder(e2e::WriteProject(scratch / "project", kProject, {{"payload/welcome.dfm", testing::PageDefinition("Welcome")}}),
                                               scratch / "setup");
  e2e::WriteFileBytes(setup.parent_path() / "setup.bmp", testing::SolidBitmap(320, 240, 0, 160, 0));
  fs::remove(setup.parent_path() / "setup.res");

  RunningProgram program(setup.string(), {});
  HWND box = testing::WaitForProcessWindow(program.ProcessId(), "#32770");
  ASSERT_NE(box, nullptr);
  HWND splash = testing::FindProcessWindow(program.ProcessId(), kSplashWindowClass);
  HWND init = testing::FindProcessWindow(program.ProcessId(), kInitialisationWindowClass);
  ASSERT_NE(splash, nullptr);
  ASSERT_NE(init, nullptr);
  // Out of the way of the windows under test.
  ::SetWindowPos(box, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  RECT s{}, i{}, b{};
  ::GetWindowRect(splash, &s);
  ::GetWindowRect(init, &i);
  ::GetWindowRect(box, &b);
  const WindowSize screen{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  const auto expected = PlaceStartupWindows(screen, WindowSize{320, 240}, {i.right - i.left, i.bottom - i.top});
  EXPECT_EQ((WindowRect{s.left, s.top, s.right - s.left, s.bottom - s.top}), *expected.splash);
  EXPECT_EQ((WindowRect{i.left, i.top, i.right - i.left, i.bottom - i.top}), expected.initialisation);

  // The windows repaint what the box covered on their own time: look again until they have, for a
  // few seconds at most.
  auto covered = [&b](int x, int y) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; };
  POINT logo{16 + 24, 16 + 24};
  ::ClientToScreen(init, &logo);
  int green = 0, sampled = 0;
  std::uint32_t logoColour = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    const testing::Screenshot shot = testing::CaptureScreen();
    testing::SaveScreenshot(shot, (e2e::BinFolder() / "launcher_start_windows.bmp").string());
    green = sampled = 0;
    for (int y = s.top + 5; y < s.bottom - 5; y += 20) {
      for (int x = s.left + 5; x < s.right - 5; x += 20) {
        if (covered(x, y) || (x >= i.left && x < i.right && y >= i.top && y < i.bottom)) continue;
        ++sampled;
        green += shot.At(x, y) == 0x00A000 ? 1 : 0;
      }
    }
    logoColour = shot.At(logo.x, logo.y);
    if (green == sampled && logoColour == 0x1F5FA8u) break;
    ::Sleep(250);
  }
  EXPECT_GT(sampled, 50);
  EXPECT_EQ(green, sampled) << "the splash shows setup.bmp";
  EXPECT_EQ(logoColour, 0x1F5FA8u) << "the initialisation window shows the built-in logo";

  testing::PressFirstButton(box);
  EXPECT_EQ(program.Wait(), std::optional<DWORD>(14));
}

}  // namespace
}  // namespace vantrel::launcher
