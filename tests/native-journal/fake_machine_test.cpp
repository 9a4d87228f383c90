// The fake is the ground truth of every host test of the native engine: if it is lenient where
// Windows refuses (a locked file, a missing parent, a key with sub-keys), the engine's tests pass
// for code that fails on a real machine.
#include "vantrel/native/testing/fake_machine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vantrel::native::testing {
namespace {

constexpr auto kHklm = RegistryRoot::kLocalMachine;

// String data keeps its terminating NUL, and values are compared byte for byte, so Text("v")
// matches only data written the same way.
RegistryData Text(std::string_view text) { return {regtype::kString, std::string(text) + '\0'}; }

TEST(FakeMachineTest, PathsAndKeysIgnoreCaseAndTheTwoViewsAreSeparate) {
  FakeMachine machine;
  machine.AddFile("C:\\App\\Data.BIN", "x");
  // Lookups ignore case, accept / as a separator and accept a trailing backslash on folders. A
  // listing still reports the path in the case it was added with.
  EXPECT_TRUE(machine.GetFileInfo("c:\\app\\data.bin"));
  EXPECT_TRUE(machine.GetFileInfo("C:/APP/DATA.bin"));
  EXPECT_TRUE(machine.HasFolder("c:\\APP\\"));
  EXPECT_EQ(machine.ListFiles("c:\\app", "*.bin", false).at(0).path, "C:\\App\\Data.BIN");

  // The bitness chooses the registry view. The value written under x64 cannot be read under Win32,
  // so the Win32 write makes a second value. Value(..., false) reads the 32-bit view and
  // Value(..., true) reads the 64-bit view.
  machine.SetBitness("x64");
  ASSERT_EQ(machine.WriteValue(kHklm, "Software\\Acme", "Path", Text("64")), kOk);
  machine.SetBitness("Win32");
  EXPECT_FALSE(machine.ReadValue(kHklm, "SOFTWARE\\acme", "path"));
  ASSERT_EQ(machine.WriteValue(kHklm, "software\\ACME", "PATH", Text("32")), kOk);
  EXPECT_EQ(machine.Value(kHklm, "Software\\Acme", "path", false), Text("32"));
  EXPECT_EQ(machine.Value(kHklm, "Software\\Acme", "path", true), Text("64"));
  // The value keeps the case it was first written with.
  EXPECT_NE(machine.Snapshot().find("\"path\""), std::string::npos);
}

TEST(FakeMachineTest, InUseAndReadOnlyFilesRefuseWhatWindowsRefuses) {
  // Each row sets the file's state and lists the result expected from every operation. A plain
  // file allows everything. An in-use file can still be renamed away. A file locked against moves
  // cannot be renamed either. A read-only file can only be renamed. A file held open still takes
  // appends. Only the plain file can be opened exclusively.
  struct Case {
    const char* what;
    bool locked, againstMove, readOnly, held;
    ErrorCode del, replaceByMove, renameAway, copyOver, append;
    bool exclusive;
  };
  const Case cases[] = {
      {"plain", false, false, false, false, kOk, kOk, kOk, kOk, kOk, true},
      {"in use", true, false, false, false, kErrorSharingViolation, kErrorSharingViolation, kOk,
       kErrorSharingViolation, kErrorSharingViolation, false},
      {"in use, no rename", false, true, false, false, kErrorSharingViolation, kErrorSharingViolation,
       kErrorSharingViolation, kErrorSharingViolation, kErrorSharingViolation, false},
      {"read-only", false, false, true, false, kErrorAccessDenied, kErrorAccessDenied, kOk, kErrorAccessDenied,
       kErrorAccessDenied, false},
      {"held open", false, false, false, true, kErrorSharingViolation, kErrorSharingViolation,
       kErrorSharingViolation, kErrorSharingViolation, kOk, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both blocks build the same starting state. When the row wants it, the handle from HoldOpen
    // is kept in hold for the whole block, so the file stays open.
    auto fresh = [&](FakeMachine& machine) {
      machine.AddFile("C:\\t\\file", "old");
      machine.AddFile("C:\\t\\other", "new");
      auto* file = machine.FindFile("C:\\t\\file");
      file->locked = c.locked;
      file->lockedAgainstMove = c.againstMove;
      if (c.readOnly) file->attributes |= attribute::kReadOnly;
      return c.held ? machine.HoldOpen("C:\\t\\file") : nullptr;
    };
    {
      FakeMachine machine;
      auto hold = fresh(machine);
      EXPECT_EQ(machine.CanOpenExclusively("C:\\t\\file"), c.exclusive);
      // The order matters in the plain row: the delete removes file, the copy puts it back, the
      // move replaces it and the append extends it.
      EXPECT_EQ(machine.DeleteFile("C:\\t\\file"), c.del);
      EXPECT_EQ(machine.CopyFile("C:\\t\\other", "C:\\t\\file", {}), c.copyOver);
      EXPECT_EQ(machine.MoveFile("C:\\t\\other", "C:\\t\\file", true), c.replaceByMove);
      EXPECT_EQ(machine.AppendFile("C:\\t\\file", "+"), c.append);
    }
    {
      // The rename is checked on a fresh machine because in the plain row the first block has
      // already deleted and rewritten file.
      FakeMachine machine;
      auto hold = fresh(machine);
      EXPECT_EQ(machine.MoveFile("C:\\t\\file", "C:\\t\\aside", false), c.renameAway);
    }
  }
}

TEST(FakeMachineTest, ChangesNeedTheirParentsAndRefuseWhatExists) {
  FakeMachine machine;
  machine.AddFolder("C:\\a");
  machine.AddFile("C:\\a\\f", "1");
  EXPECT_EQ(machine.WriteFile("C:\\missing\\f", "x"), kErrorPathNotFound);
  EXPECT_EQ(machine.CopyFile("C:\\a\\f", "C:\\missing\\f", {}), kErrorPathNotFound);
  EXPECT_EQ(machine.CopyFile("C:\\a\\none", "C:\\a\\g", {}), kErrorFileNotFound);
  // After the move, f is gone and f2 exists. The append then creates f again, so the second move
  // fails: without the replace flag it will not overwrite f2.
  EXPECT_EQ(machine.MoveFile("C:\\a\\f", "C:\\a\\f2", false), kOk);
  EXPECT_EQ(machine.AppendFile("C:\\a\\f", "1"), kOk);
  EXPECT_EQ(machine.MoveFile("C:\\a\\f", "C:\\a\\f2", false), kErrorAlreadyExists);
  // CreateFolder makes only one level, so a missing C:\x makes C:\x\y fail.
  EXPECT_EQ(machine.CreateFolder("C:\\x\\y"), kErrorPathNotFound);
  EXPECT_EQ(machine.CreateFolder("C:\\a"), kErrorAlreadyExists);
  // RemoveFolder refuses while C:\a still holds files, and the folder stays in place.
  EXPECT_EQ(machine.RemoveFolder("C:\\a"), 145u);
  EXPECT_FALSE(machine.FolderIsEmpty("C:\\a"));

  // CreateKey needs its parent to exist. WriteValue, in contrast, creates every missing key on its
  // path, as the next check on Software\A shows.
  EXPECT_EQ(machine.CreateKey(kHklm, "Software\\A\\B"), kErrorFileNotFound);
  ASSERT_EQ(machine.WriteValue(kHklm, "Software\\A\\B", "", Text("v")), kOk);
  EXPECT_TRUE(machine.KeyExists(kHklm, "Software\\A"));
  // DeleteKey refuses a key that has sub-keys. DeleteTree removes the key and every sub-key but
  // leaves its parent Software in place.
  EXPECT_EQ(machine.DeleteKey(kHklm, "Software\\A"), kErrorAccessDenied);
  EXPECT_FALSE(machine.KeyIsEmpty(kHklm, "Software\\A\\B"));
  EXPECT_EQ(machine.DeleteValue(kHklm, "Software\\A\\B", "none"), kErrorFileNotFound);
  EXPECT_EQ(machine.DeleteTree(kHklm, "Software\\A"), kOk);
  EXPECT_FALSE(machine.KeyExists(kHklm, "Software\\A\\B"));
  EXPECT_TRUE(machine.KeyExists(kHklm, "Software"));
}

TEST(FakeMachineTest, IniEditsAreByteEditsOfAnOrdinaryFile) {
  FakeMachine machine;
  machine.AddFile("C:\\w\\app.ini", "; head\r\n[Main]\r\nA = 1\r\n\r\n[Other]\r\nA=2\r\n");
  // Section and key names match without regard to case, and spaces around '=' are trimmed when
  // reading.
  EXPECT_EQ(machine.ReadIni("C:\\w\\APP.INI", "main", "a"), "1");
  ASSERT_EQ(machine.WriteIni("C:\\w\\app.ini", "MAIN", "B", "two"), kOk);
  // Writing an existing key replaces the whole line with the name as passed, so "A = 1" becomes
  // "a=one". A new key goes after the section's last entry and before the blank line. Removing a
  // key leaves its section header. A new section is appended at the end of the file.
  ASSERT_EQ(machine.WriteIni("C:\\w\\app.ini", "main", "a", "one"), kOk);
  ASSERT_EQ(machine.WriteIni("C:\\w\\app.ini", "Other", "a", std::nullopt), kOk);
  ASSERT_EQ(machine.WriteIni("C:\\w\\app.ini", "New", "k", "v"), kOk);
  EXPECT_EQ(*machine.ReadFile("C:\\w\\app.ini"), "; head\r\n[Main]\r\na=one\r\nB=two\r\n\r\n[Other]\r\n[New]\r\nk=v\r\n");
  // Removing from a file that does not exist creates nothing.
  ASSERT_EQ(machine.WriteIni("C:\\w\\none.ini", "s", "k", std::nullopt), kOk);
  EXPECT_FALSE(machine.GetFileInfo("C:\\w\\none.ini"));
}

TEST(FakeMachineTest, FailuresAndKillsHitOnlyTheCallTheyAimAt) {
  FakeMachine machine;
  machine.AddFile("C:\\d\\a", "1");
  // FailNext matches the path without regard to case and fails only the next write to that path.
  // The failed write creates nothing.
  machine.FailNext("c:\\D\\B", kErrorAccessDenied);
  EXPECT_EQ(machine.WriteFile("C:\\d\\a", "2"), kOk);
  EXPECT_EQ(machine.WriteFile("C:\\d\\b", "2"), kErrorAccessDenied);
  EXPECT_FALSE(machine.GetFileInfo("C:\\d\\b"));
  EXPECT_EQ(machine.WriteFile("C:\\d\\b", "2"), kOk);  // once only
  machine.FailNext("Software\\K", kErrorAccessDenied);
  EXPECT_EQ(machine.WriteValue(kHklm, "software\\k", "v", Text("")), kErrorAccessDenied);
  EXPECT_FALSE(machine.KeyExists(kHklm, "Software\\K"));

  const std::string before = machine.Snapshot();
  const auto counted = machine.ChangeCount();
  // beforeChange runs before every change. When it throws, the change is not applied, yet
  // ChangeCount still counts the attempt: two killed calls add 2 and leave the snapshot unchanged.
  machine.beforeChange = [](std::size_t) { throw std::runtime_error("killed"); };
  EXPECT_THROW((void)machine.DeleteFile("C:\\d\\a"), std::runtime_error);
  EXPECT_THROW((void)machine.WriteIni("C:\\d\\x.ini", "s", "k", "v"), std::runtime_error);
  EXPECT_EQ(machine.Snapshot(), before);
  EXPECT_EQ(machine.ChangeCount(), counted + 2);
}

TEST(FakeMachineTest, ACancelledCopyLeavesNoTargetAKilledOneLeavesAPartOfIt) {
  FakeMachine machine;
  // The third argument is the file's last-write time, checked on the copy at the end.
  machine.AddFile("C:\\s\\big", std::string(300000, 'b'), 77);
  machine.FindFile("C:\\s\\big")->attributes = attribute::kReadOnly;
  // The progress callback returns false once 100000 bytes are reported done. The copy then fails
  // as aborted and removes the partial target. A callback that throws instead leaves a truncated
  // target in place.
  EXPECT_EQ(machine.CopyFile("C:\\s\\big", "C:\\s\\copy", [](std::uint64_t done) { return done < 100000; }),
            kErrorRequestAborted);
  EXPECT_FALSE(machine.GetFileInfo("C:\\s\\copy"));
  EXPECT_THROW((void)machine.CopyFile("C:\\s\\big", "C:\\s\\copy",
                                      [](std::uint64_t done) -> bool {
                                        if (done > 100000) throw std::runtime_error("killed");
                                        return true;
                                      }),
               std::runtime_error);
  const auto partial = machine.GetFileInfo("C:\\s\\copy");
  ASSERT_TRUE(partial);
  EXPECT_LT(partial->size, 300000u);
  ASSERT_EQ(machine.DeleteFile("C:\\s\\copy"), kOk);
  ASSERT_EQ(machine.CopyFile("C:\\s\\big", "C:\\s\\copy", {}), kOk);
  const auto copied = machine.GetFileInfo("C:\\s\\copy");
  EXPECT_EQ(copied->size, 300000u);
  // A full copy keeps the source's time and read-only flag and adds the archive flag.
  EXPECT_EQ(copied->attributes, attribute::kReadOnly | attribute::kArchive);
  EXPECT_EQ(copied->lastWrite, 77u);
}

TEST(FakeMachineTest, RestartScheduleIsTheSessionManagerValue) {
  FakeMachine machine;
  machine.AddFile("C:\\p\\new.tmp", "n");
  ASSERT_EQ(machine.ScheduleAtRestart("C:\\p\\new.tmp", "C:\\p\\app.exe"), kOk);
  // A delete can be scheduled for a file that does not exist. It is stored with an empty
  // destination.
  ASSERT_EQ(machine.ScheduleAtRestart("C:\\p\\old.dll", ""), kOk);
  const auto value = machine.Value(kHklm, "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                                   "PendingFileRenameOperations", true);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, regtype::kMultiString);
  using namespace std::string_literals;
  EXPECT_EQ(value->bytes, "\\??\\C:\\p\\new.tmp\0!\\??\\C:\\p\\app.exe\0\\??\\C:\\p\\old.dll\0\0\0"s);
  EXPECT_EQ(machine.restartSchedule.size(), 2u);
}

TEST(FakeMachineTest, SnapshotSeesEveryDifferenceAndNothingElse) {
  auto build = [](bool reversed) {
    FakeMachine machine;
    auto file = [&] { machine.AddFile("C:\\z\\f", "bytes", 5); };
    auto key = [&] {
      machine.SetBitness("x64");
      (void)machine.WriteValue(kHklm, "Software\\V", "n", Text("v"));
      machine.AddKey(kHklm, "Software\\Empty", false);
    };
    // Building in either order must give the same snapshot, so the snapshot does not depend on
    // insertion order.
    if (reversed) {
      key();
      file();
    } else {
      file();
      key();
    }
    return machine;
  };
  const std::string base = build(false).Snapshot();
  EXPECT_EQ(build(true).Snapshot(), base);

  struct Change {
    const char* what;
    std::function<void(FakeMachine&)> apply;
  };
  const Change changes[] = {
      {"bytes", [](FakeMachine& m) { m.FindFile("C:\\z\\f")->bytes = "bytez"; }},
      {"attributes", [](FakeMachine& m) { m.FindFile("C:\\z\\f")->attributes |= attribute::kHidden; }},
      {"time", [](FakeMachine& m) { m.FindFile("C:\\z\\f")->lastWrite = 6; }},
      {"empty folder", [](FakeMachine& m) { m.AddFolder("C:\\z\\sub"); }},
      {"value type", [](FakeMachine& m) { (void)m.WriteValue(kHklm, "Software\\V", "n", {regtype::kExpandString, "v"}); }},
      {"value view", [](FakeMachine& m) {
         m.SetBitness("Win32");
         (void)m.WriteValue(kHklm, "Software\\V", "n", Text("v"));
       }},
      {"empty key", [](FakeMachine& m) { m.AddKey(kHklm, "Software\\Empty", true); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    // Each change is applied to its own fresh build. Only that one difference is present, so any
    // change the snapshot ignored would fail here.
    FakeMachine machine = build(false);
    change.apply(machine);
    EXPECT_NE(machine.Snapshot(), base);
  }
}

}  // namespace
}  // namespace vantrel::native::testing
