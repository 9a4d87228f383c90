// "Install Files" on the Windows machine: targets held open by other programs, one that lets
// itself be renamed (as a running program's image does) and one that does not.
#include <windows.h>

#include <gtest/gtest.h>

#undef CopyFile
#undef MoveFile
#undef DeleteFile

#include <string>

#include "ops_fixture.h"
#include "vantrel/native/apply_operations.h"
#include "vantrel/native/win/windows_machine.h"
#include "vantrel/platform/unique_resource.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::native {
namespace {

// Runs Install Files on the real Windows machine with two targets held open. One is opened with
// delete sharing and the other with no sharing at all. The first is expected to be renamed to a
// ".0" name and replaced at once. The second stays as it is, its new bytes wait in a cache
// placeholder, and renames are queued for the next restart. The system's pending-rename value is
// saved before the apply and written back afterwards, so the test leaves that registry value as it
// found it.
constexpr char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr char kPending[] = "PendingFileRenameOperations";

platform::UniqueFile Hold(const std::string& path, DWORD share) {
  return platform::UniqueFile(
      ::CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(InstallFilesWin, ATargetInUseIsMovedAsideOrReplacedAtRestartThroughAPlaceholder) {
  vantrel::testing::ScratchFolder scratch{"ops"};
  const std::string root = scratch.Text();
  const std::shared_ptr<Machine> machine = win::MakeWindowsMachine();
  (void)scratch.File("data/app.exe", "new app");
  (void)scratch.File("data/in.dll", "new in");
  (void)scratch.File("prog/app.exe", "old app");
  (void)scratch.File("prog/in.dll", "old in");
  const std::string app = root + "prog\\app.exe";
  const std::string in = root + "prog\\in.dll";
  machine->SetBitness("x64");
  // The pending value is read through the x64 view, and Win32 is set back before the apply runs.
  const auto pendingBefore = machine->ReadValue(RegistryRoot::kLocalMachine, kSessionManager, kPending);
  machine->SetBitness("Win32");

  NativeState state;
  state.dataFolder = root + "data\\";
  state.cacheFolder = root + "cache\\{PRODUCT}\\";
  state.nativeFileTable = {"Main", "NEWHEADER", "app.exe", "", "in.dll", ""};
  RecordingHost host;
  host.variables = {{"NATIVE_OVERWRITE", "ALWAYS"}, {"NATIVE_OVERWRITE_OLDER", "TRUE"}, {"NATIVE_ERROR", "IGNORE"}};
  ApplyContext context(host, state, *machine);
  context.operation = "Install Files";
  context.values = {"Main", root + "prog", "FALSE", "FALSE", "FALSE", "TRUE", "FALSE", "FALSE", "FALSE", "FALSE"};
  {
    // FILE_SHARE_DELETE lets another opener rename the file while this handle stays open, while a
    // share mode of 0 blocks any rename.
    const auto renamable = Hold(app, FILE_SHARE_READ | FILE_SHARE_DELETE);
    const auto pinned = Hold(in, 0);
    ASSERT_TRUE(renamable && pinned);
    // Both handles close when this block ends, before any file is read back.
    ASSERT_TRUE(ApplyInstallFiles(context));
  }
  const auto read = [&](const std::string& path) { return machine->ReadFile(path).value_or("<missing>"); };
  EXPECT_EQ(read(app), "new app");
  EXPECT_EQ(read(app + ".0"), "old app");
  EXPECT_EQ(read(in), "old in");
  // The placeholder lies in the cache folder with the product placeholder kept literally in the
  // path.
  const std::string placeholder = root + "cache\\{PRODUCT}\\move.0";
  EXPECT_EQ(read(placeholder), "new in");
  EXPECT_TRUE(state.restartRequired);

  machine->SetBitness("x64");
  const auto pending = machine->ReadValue(RegistryRoot::kLocalMachine, kSessionManager, kPending);
  // The restore comes before ASSERT_TRUE(pending), since a failing ASSERT returns from the test at
  // once and would leave the queued renames in the registry.
  if (pendingBefore) {
    EXPECT_EQ(machine->WriteValue(RegistryRoot::kLocalMachine, kSessionManager, kPending, *pendingBefore), kOk);
  } else {
    EXPECT_EQ(machine->DeleteValue(RegistryRoot::kLocalMachine, kSessionManager, kPending), kOk);
  }
  ASSERT_TRUE(pending);
  const std::string& entries = pending->bytes;
  // The moved-aside app.exe.0, paired with an empty destination, is queued for deletion at
  // restart.
  EXPECT_NE(entries.find(std::string("\\??\\") + app + ".0" + '\0' + '\0'), std::string::npos);
  // The placeholder is queued to be renamed onto the held dll, and its destination carries the "!"
  // prefix.
  EXPECT_NE(entries.find("\\??\\" + placeholder + '\0' + "!\\??\\" + in + '\0'), std::string::npos);
}

}  // namespace
}  // namespace vantrel::native
