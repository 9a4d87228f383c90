// An interactive run (not /s) asks before replacing files that are not older than the ones it
// installs; "Yes to All" in the first overwrite box answers every later question of the run.

#include <gtest/gtest.h>

#include "../launcher/window_driver.h"
#include "native_e2e.h"
#include "vantrel/native/win/five_button_box.h"

namespace vantrel::e2e::native {
namespace {

using launcher::testing::RunningProgram;

// Three target files already exist and are newer than their sources; the run is interactive, Yes
// to All is clicked in the first box, and the test expects no second box, exit 0 and every file
// replaced.
TEST(OverwriteBox, YesToAllReplacesTheLaterFilesWithoutAnotherBox) {
  ScratchFolder scratch("gui-overwrite");
  const std::string app = scratch.Text() + "app";
  const std::vector<std::string> names = {"one.txt", "two.txt", "three.txt"};

  Product product("Overwrite Box");
  // Immediate mode with no undo log.
  product.Native(false, "");
  product.Set("NATIVE_OVERWRITE_OLDER", "TRUE");
  std::vector<DataFile> files;
  // Sources below data\b go into the target folder itself; the "new" text differs from the "old"
  // text written to the targets, so a replacement shows in the bytes.
  for (const auto& name : names) files.push_back({"b\\" + name, "", "new " + name});
  product.InstallFiles(app, files);
  product.ApplyChanges(true, false);
  product.ExitWithResult();
  const fs::path setup = product.Build(scratch / "p");

  // The targets are newer than the sources: with NATIVE_OVERWRITE_OLDER each one is a question.
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  // Current time as a 64-bit count in the same units as kOneDay.
  const std::uint64_t time = std::uint64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime;
  for (const auto& name : names) {
    // Sources in the built setup's data folder are dated ten days back, so the targets written
    // just after them are newer.
    SetFileTimeOf(setup.parent_path() / "data" / "b" / name, time - 10 * kOneDay);
    WriteFileBytes(app + "\\" + name, "old " + name);
  }

  // Without /s the run is interactive and shows its boxes.
  RunningProgram program(setup.string(), {"/l=" + (scratch / "gui.log").string()});
  // "#32770" is the Windows dialog window class; this waits for the process's first dialog.
  HWND box = launcher::testing::WaitForProcessWindow(program.ProcessId(), "#32770");
  ASSERT_NE(box, nullptr) << "no overwrite box appeared";
  EXPECT_EQ(launcher::testing::WindowText(box), "Overwrite");
  const std::string text = launcher::testing::WindowText(::GetDlgItem(box, vantrel::native::win::kBoxTextId));
  // rfind with position 0 checks that the box text starts with the first file's path.
  EXPECT_EQ(text.rfind(app + "\\one.txt", 0), 0u) << "the first question is not about the first file: " << text;
  EXPECT_NE(text.find("Would you like to overwrite this file?"), std::string::npos) << text;
  HWND yesToAll = ::GetDlgItem(box, vantrel::native::win::kBoxYesToAllId);
  ASSERT_NE(yesToAll, nullptr) << "the box has no Yes to All button";
  EXPECT_EQ(launcher::testing::WindowText(yesToAll), "Yes to All");
  ::PostMessageA(yesToAll, BM_CLICK, 0, 0);

  // No other box until the run ends.
  std::optional<DWORD> exitCode;
  bool anotherBox = false;
  // Polls about a minute in 100 ms steps. Any other box is answered with Yes so the run can end,
  // and becomes the new box so it is reported only once.
  for (int i = 0; i < 600 && !exitCode; ++i) {
    HWND other = launcher::testing::FindProcessWindow(program.ProcessId(), "#32770");
    if (other != nullptr && other != box) {
      anotherBox = true;
      ADD_FAILURE() << "another box: " << launcher::testing::WindowText(other) << ": "
                    << launcher::testing::WindowText(::GetDlgItem(other, vantrel::native::win::kBoxTextId));
      ::PostMessageA(::GetDlgItem(other, vantrel::native::win::kBoxYesId), BM_CLICK, 0, 0);
      box = other;
    }
    exitCode = program.Wait(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(exitCode.has_value()) << "the run did not end";
  EXPECT_FALSE(anotherBox);
  EXPECT_EQ(*exitCode, kExitComplete);
  // Every target must hold the new bytes, including the two replaced without a question.
  for (const auto& name : names) EXPECT_EQ(ReadFileBytes(app + "\\" + name), "new " + name) << name;
}

}  // namespace
}  // namespace vantrel::e2e::native
