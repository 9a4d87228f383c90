// The overwrite and error policies on real files: NATIVE_OVERWRITE x source newer (by version
// resource or by date) x NATIVE_OVERWRITE_OLDER; NATIVE_ERROR ABORT, IGNORE and RETRY on a failing
// copy; and a target held open by another process, replaced at the next restart ("REBOOT").

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "native_e2e.h"

namespace vantrel::e2e::native {
namespace {

std::string Program(const char* name) {
  const auto bytes = ReadFileBytes(BinFolder() / name);
  if (!bytes) throw std::runtime_error(std::string("missing test program ") + name);
  return *bytes;
}

std::uint64_t Now() {
  FILETIME ft{};
  ::GetSystemTimeAsFileTime(&ft);
  return std::uint64_t(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

// One file of the overwrite table: what is installed over what, and whether the source counts as
// newer.
struct OverwriteFile {
  const char* name;
  std::string source, target;
  std::uint64_t sourceTime, targetTime;
  bool newer;
};

std::vector<OverwriteFile> OverwriteFiles() {
  const std::string oldVersion = Program("native_e2e_version_old.exe");  // 1.2.3.4
  const std::string newVersion = Program("native_e2e_version_new.exe");  // 1.2.3.5
  const std::uint64_t now = Now();
  return {
      // Without version resources the dates decide.
      {"later.txt", "new later", "old later", now - kOneDay, now - 10 * kOneDay, true},
      {"earlier.txt", "new earlier", "old earlier", now - 10 * kOneDay, now - kOneDay, false},
      // With version resources on both sides the versions decide, whatever the dates say.
      {"newer.exe", newVersion, oldVersion, now - 10 * kOneDay, now - kOneDay, true},
      {"same.exe", oldVersion, oldVersion + "tail", now - kOneDay, now - 10 * kOneDay, false},
      {"older.exe", oldVersion, newVersion, now - kOneDay, now - 10 * kOneDay, false},
      // Only the target has one: never newer.
      {"unversioned.exe", "no version", oldVersion, now - kOneDay, now - 10 * kOneDay, false},
  };
}

struct OverwriteCase {
  const char* overwrite;
  const char* older;
  bool newerReplaced;     // files whose source is newer
  bool notNewerReplaced;  // the others
};

void PrintTo(const OverwriteCase& c, std::ostream* out) {
  *out << "NATIVE_OVERWRITE " << c.overwrite << ", NATIVE_OVERWRITE_OLDER " << c.older;
}

// A silent run never asks: where the box would be shown the answer is Yes.
const OverwriteCase kOverwriteCases[] = {
    {"ALWAYS", "FALSE", true, false}, {"ALWAYS", "TRUE", true, true},  {"NEVER", "FALSE", false, false},
    {"NEVER", "TRUE", false, false},  {"PROMPT", "FALSE", true, false}, {"PROMPT", "TRUE", true, true},
};

class OverwriteTable : public ::testing::TestWithParam<OverwriteCase> {};

TEST_P(OverwriteTable, ReplacesExactlyTheFilesTheTableSays) {
  const OverwriteCase& c = GetParam();
  ScratchFolder scratch(std::string("overwrite-") + c.overwrite + c.older);
  const std::string app = scratch.Text() + "app";
  const std::vector<OverwriteFile> files = OverwriteFiles();

  Product product(std::string("Overwrite ") + c.overwrite + c.older);
  product.Native(false, "");
  product.Set("NATIVE_OVERWRITE", c.overwrite);
  product.Set("NATIVE_OVERWRITE_OLDER", c.older);
  std::vector<DataFile> data;
  for (const auto& f : files) data.push_back({std::string("o\\") + f.name, "", f.source});
  product.InstallFiles(app, data);
  product.ApplyChanges(true, false);
  product.ExitWithResult();
  const fs::path setup = product.Build(scratch / "p");
  for (const auto& f : files) {
    SetFileTimeOf(setup.parent_path() / "data" / "o" / f.name, f.sourceTime);
    WriteFileBytes(app + "\\" + f.name, f.target);
    SetFileTimeOf(app + "\\" + f.name, f.targetTime);
  }

  std::vector<std::string> log;
  ASSERT_EQ(RunSilent(setup, {}, &log).exitCode, kExitComplete);
  for (const auto& f : files) {
    const bool replaced = f.newer ? c.newerReplaced : c.notNewerReplaced;
    EXPECT_EQ(ReadFileBytes(app + "\\" + f.name), replaced ? f.source : f.target)
        << f.name << (f.newer ? " (source newer)" : " (source not newer)") << " should be "
        << (replaced ? "replaced" : "kept");
  }
}

INSTANTIATE_TEST_SUITE_P(Policies, OverwriteTable, ::testing::ValuesIn(kOverwriteCases), [](const auto& info) {
  return std::string(info.param.overwrite) + "_Older" + info.param.older;
});

// NATIVE_ERROR answers a failing copy (its source is missing) without a box.
TEST(ErrorPolicy, IgnoreSkipsTheFileAndGoesOn) {
  ScratchFolder scratch("error-ignore");
  const std::string app = scratch.Text() + "app";
  Product product("Error Ignore");
  product.Native(false, "");
  product.Set("NATIVE_ERROR", "IGNORE");
  product.InstallFiles(app, {{"e\\first.txt", "", "1"}, {"e\\missing.txt", "", "", true}, {"e\\after.txt", "", "3"}});
  product.ApplyChanges(true, false);
  product.ExitWithResult();
  std::vector<std::string> log;
  EXPECT_EQ(RunSilent(product.Build(scratch / "p"), {}, &log).exitCode, kExitComplete);
  EXPECT_EQ(ReadFileBytes(app + "\\first.txt"), "1");
  EXPECT_FALSE(fs::exists(app + "\\missing.txt"));
  EXPECT_EQ(ReadFileBytes(app + "\\after.txt"), "3");
  EXPECT_EQ(MissingFromSequence(log, {"        <NATIVE ERROR>", "        </NATIVE ERROR>"}), "");
}

// ABORT stops the deferred apply at the failing file: CANCEL, nothing after it is installed, and
// with ABORTONERROR off nothing is rolled back.
TEST(ErrorPolicy, AbortStopsTheApplyAsCancel) {
  ScratchFolder scratch("error-abort");
  const std::string app = scratch.Text() + "app";
  Product product("Error Abort");
  product.Native(true, "");
  product.Set("NATIVE_ERROR", "ABORT");
  product.Set("ABORTONERROR", "FALSE");
  product.InstallFiles(app, {{"e\\first.txt", "", "1"}, {"e\\missing.txt", "", "", true}, {"e\\after.txt", "", "3"}});
  product.ApplyChanges(true, false);
  product.ExitWithResult();
  std::vector<std::string> log;
  EXPECT_EQ(RunSilent(product.Build(scratch / "p"), {}, &log).exitCode, kExitCancel);
  EXPECT_EQ(ReadFileBytes(app + "\\first.txt"), "1");
  EXPECT_FALSE(fs::exists(app + "\\after.txt")) << "the apply went on after ABORT";
  EXPECT_EQ(MissingFromSequence(log, {"      <NATIVE ROLLBACK>"}), "      <NATIVE ROLLBACK>")
      << "rolled back without ABORTONERROR";
}

// RETRY repeats the copy until it works: the source is held open by this process for a while.
TEST(ErrorPolicy, RetryRepeatsUntilTheCopyWorks) {
  ScratchFolder scratch("error-retry");
  const std::string app = scratch.Text() + "app";
  Product product("Error Retry");
  product.Native(false, "");
  product.Set("NATIVE_ERROR", "RETRY");
  product.InstallFiles(app, {{"e\\held.txt", "", "held source"}});
  product.ApplyChanges(true, false);
  product.ExitWithResult();
  const fs::path setup = product.Build(scratch / "p");

  LockedFile held(setup.parent_path() / "data" / "e" / "held.txt");
  std::thread release([&held] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    held.Release();
  });
  std::vector<std::string> log;
  const RunResult run = RunSilent(setup, {}, &log);
  release.join();
  EXPECT_EQ(run.exitCode, kExitComplete);
  EXPECT_EQ(ReadFileBytes(app + "\\held.txt"), "held source");
  EXPECT_EQ(MissingFromSequence(log, {"        <NATIVE ERROR>"}), "") << "the copy never failed: no retry was tested";
}

// A target held open without sharing by another process: the run ends with REBOOT (3010) and the
// new file is in place after a restart of the prefix (wineboot -r carries out the pending renames).
TEST(LockedTarget, GivesRebootAndIsReplacedAtRestart) {
  ScratchFolder scratch("locked");
  const std::string app = scratch.Text() + "app";
  WriteFileBytes(app + "\\locked.txt", "old locked");

  Product product("Locked");
  product.Native(false, "");
  product.Set("NATIVE_OVERWRITE", "ALWAYS");
  product.Set("NATIVE_OVERWRITE_OLDER", "TRUE");
  product.InstallFiles(app, {{"l\\locked.txt", "", "new locked"}, {"l\\free.txt", "", "free"}});
  product.ApplyChanges(true, false);
  product.ExitWithResult();
  const fs::path setup = product.Build(scratch / "p");

  LockedFile holder(app + "\\locked.txt");
  const RunResult run = RunSilent(setup);
  EXPECT_EQ(run.exitCode, kExitReboot) << "a file in use must make the result REBOOT";
  EXPECT_EQ(ReadFileBytes(app + "\\free.txt"), "free");
  holder.Release();
  // The holder saw the old bytes throughout; where they are now depends on whether the file could
  // be moved aside.
  const auto pending = ReadRegistryValue(HKEY_LOCAL_MACHINE, R"(System\CurrentControlSet\Control\Session Manager)",
                                         "PendingFileRenameOperations");
  ASSERT_TRUE(pending.has_value()) << "nothing was scheduled for the restart";

  char system[MAX_PATH] = {};
  ::GetSystemDirectoryA(system, MAX_PATH);
  const RunResult reboot = RunProgram(std::string(system) + "\\wineboot.exe", {"-r"});
  if (reboot.timedOut || reboot.exitCode != 0) {
    GTEST_SKIP() << "wineboot -r could not restart this prefix from inside a test (exit " << reboot.exitCode << ")";
  }
  EXPECT_EQ(ReadFileBytes(app + "\\locked.txt"), "new locked") << "the replacement was not done at restart";
  EXPECT_FALSE(fs::exists(app + "\\locked.txt.0")) << "the moved-aside file was not deleted at restart";
}

}  // namespace
}  // namespace vantrel::e2e::native
