// The splash and initialisation windows of an interactive run, looked at from inside the run while
// the dialogs are being preloaded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "launcher_test_support.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/launcher/message_table.h"
#include "vantrel/launcher/setup_init.h"
#include "vantrel/launcher/setup_splash.h"
#include "vantrel/launcher/window_placement.h"

namespace vantrel::launcher {
namespace {

namespace fs = std::filesystem;

using testing::MakeLauncher;
using testing::MakeScript;
using testing::RecordingEngine;
using testing::WriteArchive;

// A snapshot of one top-level window; exists stays false when no window of the class is found.
struct WindowState {
  bool exists = false;
  bool visible = false;
  WindowRect rect;
  std::string caption;
};

WindowState Look(const char* windowClass) {
  WindowState state;
  // FindWindowA searches every top-level window on the desktop for this class, not only this
  // process's windows.
  HWND window = ::FindWindowA(windowClass, nullptr);
  if (window == nullptr) return state;
  state.exists = true;
  state.visible = ::IsWindowVisible(window) != FALSE;
  RECT r{};
  ::GetWindowRect(window, &r);
  // RECT holds right and bottom, but WindowRect takes width and height. For example,
  // {10,20,310,220} becomes {10,20,300,200}.
  state.rect = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  // Captions longer than 255 characters are cut by GetWindowTextA.
  char caption[256] = {};
  ::GetWindowTextA(window, caption, sizeof caption);
  state.caption = caption;
  return state;
}

struct Progress {
  // -1 marks values that could not be read because the bar, or the window holding it, was not
  // found.
  int low = -1, high = -1, position = -1;
};

Progress ProgressOf(HWND init) {
  Progress p;
  HWND bar = ::FindWindowExA(init, nullptr, PROGRESS_CLASSA, nullptr);
  if (bar == nullptr) return p;
  PBRANGE range{};
  ::SendMessageA(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  p.low = range.iLow;
  p.high = range.iHigh;
  p.position = static_cast<int>(::SendMessageA(bar, PBM_GETPOS, 0, 0));
  return p;
}

// The colour at the middle of the logo (client 16,16, 48x48: layout of the initialisation window).
COLORREF LogoCentre(HWND init) {
  // GetDC gives the client area, so the pixel coordinates are client coordinates.
  HDC dc = ::GetDC(init);
  const COLORREF colour = ::GetPixel(dc, 16 + 24, 16 + 24);
  ::ReleaseDC(init, dc);
  return colour;
}

class StartWindows : public ::testing::Test {
 protected:
  e2e::ScratchFolder scratch{"win"};
  // The folder path ends in a backslash because file names are appended to it directly.
  std::string launcherFolder = (scratch / "setup").string() + "\\";
  std::string exe;

  void SetUp() override {
    // An earlier test may have loaded another language into the shared table; the caption check
    // below expects the default text.
    ResetProcessMessages();
    // Four dialogs; the third is marked with true and is the one the progress range leaves out.
    // The archive written below has no file for it.
    exe = MakeLauncher(launcherFolder, MakeScript({{"Display Dialog", {"one"}},
                                                   {"Display Dialog", {"two"}},
                                                   {"Display Dialog", {"off"}, true},
                                                   {"Display Dialog", {"three"}}}));
    WriteArchive(launcherFolder + "setup.res", {{"one.dfm", "1"}, {"two.dfm", "2"}, {"three.dfm", "3"}});
  }

  LauncherOutcome Run(const std::string& arguments, RecordingEngine& engine) {
    LauncherEnvironment environment;
    environment.exePath = exe;
    // The raw command line quotes the executable path the way Windows passes it.
    environment.rawCommandLine = "\"" + exe + "\" " + arguments;
    environment.tempFolder = (scratch / "temp").string() + "\\";
    // The test executable itself is the logo module; the VANTREL_LOGO resource looked up later
    // comes from it.
    environment.instance = ::GetModuleHandleA(nullptr);
    environment.logoResourceModule = ::GetModuleHandleA(nullptr);
    return RunLauncher(environment, engine);
  }
};

TEST_F(StartWindows, SplashCentredAndInitialisationWindowPlacedBelowIt) {
  e2e::WriteFileBytes(launcherFolder + "setup.bmp", testing::SolidBitmap(300, 200, 0, 160, 0));
  RecordingEngine engine;
  std::vector<WindowState> splash, init;
  std::vector<Progress> progress;
  // Runs on each engine call, recording both windows and the bar as they are at that call.
  engine.inspect = [&](const std::string& call, const ScriptRunInputs&) {
    splash.push_back(Look(kSplashWindowClass));
    init.push_back(Look(kInitialisationWindowClass));
    progress.push_back(ProgressOf(::FindWindowA(kInitialisationWindowClass, nullptr)));
  };
  ASSERT_EQ(Run("", engine).exitCode, 0);
  ASSERT_EQ(init.size(), 5u);  // InitialiseDialogs, three preloads, RunScript

  const WindowSize screen{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  // The initialisation window's size comes from the run itself, so the expected placement is
  // computed from the measured size and the 300x200 splash bitmap.
  const auto expected = PlaceStartupWindows(screen, WindowSize{300, 200}, {init[0].rect.width, init[0].rect.height});
  EXPECT_TRUE(splash[0].visible);
  EXPECT_EQ(splash[0].rect, *expected.splash);
  EXPECT_TRUE(init[0].visible);
  EXPECT_EQ(init[0].rect, expected.initialisation);
  EXPECT_EQ(init[0].caption, "Vantrel Wizard");

  // Range 0..3 (the disabled dialog does not count), position 1, then one step per dialog.
  EXPECT_EQ(progress[0].low, 0);
  EXPECT_EQ(progress[0].high, 3);
  std::vector<int> positions;
  for (const auto& p : progress) positions.push_back(p.position);
  // The bar reads 1 at InitialiseDialogs and still 1 at the first preload; it then steps after
  // each preload, seen at the next call. At RunScript the window is gone, so the position is -1.
  EXPECT_THAT(positions, ::testing::ElementsAre(1, 1, 2, 3, -1));

  // Both windows are gone before the script runs.
  EXPECT_FALSE(splash.back().exists);
  EXPECT_FALSE(init.back().exists);
}

TEST_F(StartWindows, WithoutASplashPictureTheInitialisationWindowIsCentred) {
  RecordingEngine engine;
  WindowState splash, init;
  engine.inspect = [&](const std::string& call, const ScriptRunInputs&) {
    if (call != "InitialiseDialogs") return;
    splash = Look(kSplashWindowClass);
    init = Look(kInitialisationWindowClass);
  };
  // No setup.bmp exists in this test, so no splash is shown. The "/l=" argument names a log file.
  ASSERT_EQ(Run("/l=" + (scratch / "log.txt").string(), engine).exitCode, 0);
  EXPECT_FALSE(splash.exists);
  ASSERT_TRUE(init.visible);
  const WindowSize screen{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  EXPECT_EQ(init.rect, PlaceStartupWindows(screen, std::nullopt, {init.rect.width, init.rect.height}).initialisation);
}

TEST_F(StartWindows, SilentAndUpdateRunsShowNoWindows) {
  e2e::WriteFileBytes(launcherFolder + "setup.bmp", testing::SolidBitmap(100, 100, 0, 0, 255));
  // Slash and dash forms of the silent and update switches.
  for (const char* arguments : {"/s", "-qn", "/update", "-UpdateSetup"}) {
    SCOPED_TRACE(arguments);
    RecordingEngine engine;
    bool anyWindow = false;
    engine.inspect = [&](const std::string&, const ScriptRunInputs&) {
      anyWindow = anyWindow || Look(kSplashWindowClass).exists || Look(kInitialisationWindowClass).exists;
    };
    ASSERT_EQ(Run(arguments, engine).exitCode, 0);
    EXPECT_FALSE(anyWindow);
    EXPECT_EQ(engine.calls.size(), 6u);
  }
}

// The built-in logo is written to the support folder and shown; a payload archive that carries its
// own "vantrel.png" replaces it.
TEST_F(StartWindows, ArchiveLogoReplacesTheBuiltInOne) {
  RecordingEngine engine;
  std::string logoAtPreload;
  // CLR_INVALID stays when the initialisation window never reached InitialiseDialogs.
  COLORREF centre = CLR_INVALID;
  engine.inspect = [&](const std::string& call, const ScriptRunInputs& inputs) {
    if (call != "InitialiseDialogs") return;
    // "<missing>" marks a logo file that was not written to the support folder.
    logoAtPreload = e2e::ReadFileBytes(inputs.environment.supportFolder + "vantrel.png").value_or("<missing>");
    centre = LogoCentre(::FindWindowA(kInitialisationWindowClass, nullptr));
  };
  ASSERT_EQ(Run("", engine).exitCode, 0);
  // Type 10 is RT_RCDATA; this reads the same resource the launcher writes out.
  HRSRC resource = ::FindResourceA(nullptr, "VANTREL_LOGO", MAKEINTRESOURCEA(10));
  ASSERT_NE(resource, nullptr);
  const std::string builtIn(static_cast<const char*>(::LockResource(::LoadResource(nullptr, resource))),
                            ::SizeofResource(nullptr, resource));
  EXPECT_EQ(logoAtPreload, builtIn);
  EXPECT_EQ(centre, RGB(0x1f, 0x5f, 0xa8)) << std::hex << centre;  // the built-in logo's blue

  // The archive is rewritten with a logo of its own. The same fixture and engine run again, and
  // the inspection overwrites both recorded values.
  WriteArchive(launcherFolder + "setup.res", {{"one.dfm", "1"}, {"vantrel.png", testing::RedPng()}});
  ASSERT_EQ(Run("", engine).exitCode, 0);
  EXPECT_EQ(logoAtPreload, testing::RedPng());
  EXPECT_EQ(centre, RGB(255, 0, 0)) << std::hex << centre;
}

}  // namespace
}  // namespace vantrel::launcher
