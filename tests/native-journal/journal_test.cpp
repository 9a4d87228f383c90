// The journaling machine apart from the kill sweep: what it refuses, what it hides, how it reads a
// damaged journal, and which journals a recovery may touch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vantrel/native/journal.h"
#include "vantrel/native/testing/fake_machine.h"

namespace vantrel::native {
namespace {

using testing::FakeMachine;

constexpr auto kHklm = RegistryRoot::kLocalMachine;
const std::string kFolder = JournalFolderFor("{PRODUCT}", "C:\\ProgramData");

std::shared_ptr<FakeMachine> Machine0() {
  auto m = std::make_shared<FakeMachine>();
  m->AddFolder("C:\\ProgramData");
  m->AddFile("C:\\src\\new.bin", "new", 1);
  m->AddFile("C:\\app\\file.bin", "old", 2);
  m->AddFile("C:\\app\\readonly.bin", "ro", 3);
  m->FindFile("C:\\app\\readonly.bin")->attributes = attribute::kReadOnly;
  m->AddFile("C:\\app\\inuse.bin", "in use", 4);
  m->FindFile("C:\\app\\inuse.bin")->locked = true;
  (void)m->WriteValue(kHklm, "Software\\P\\Sub", "v", {regtype::kString, std::string("x\0", 2)});
  return m;
}

TEST(JournalTest, JournalFolderComesFromTheProductCodeAlone) {
  EXPECT_EQ(JournalFolderFor("{AB}", "C:\\ProgramData"), "C:\\ProgramData\\Orbelle\\Vantrel\\Recovery\\{AB}\\");
  EXPECT_EQ(JournalFolderFor("{AB}", "C:\\ProgramData\\"), "C:\\ProgramData\\Orbelle\\Vantrel\\Recovery\\{AB}\\");
}

// What the machine below refuses, the journaling machine refuses with the same code, and the
// state it leaves is the same once the run commits.
TEST(JournalTest, RefusesWhatTheMachineBelowRefusesAndChangesNothingThen) {
  struct Case {
    const char* what;
    std::function<ErrorCode(Machine&)> change;
  };
  const Case cases[] = {
      {"copy over a file in use", [](Machine& m) { return m.CopyFile("C:\\src\\new.bin", "C:\\app\\inuse.bin", {}); }},
      {"copy over a read-only file",
       [](Machine& m) { return m.CopyFile("C:\\src\\new.bin", "C:\\app\\readonly.bin", {}); }},
      {"copy from nowhere", [](Machine& m) { return m.CopyFile("C:\\src\\none", "C:\\app\\x", {}); }},
      {"copy into a missing folder", [](Machine& m) { return m.CopyFile("C:\\src\\new.bin", "C:\\no\\x", {}); }},
      {"delete a file in use", [](Machine& m) { return m.DeleteFile("C:\\app\\inuse.bin"); }},
      {"delete a read-only file", [](Machine& m) { return m.DeleteFile("C:\\app\\readonly.bin"); }},
      {"delete a missing file", [](Machine& m) { return m.DeleteFile("C:\\app\\none"); }},
      {"move onto a file without replace",
       [](Machine& m) { return m.MoveFile("C:\\src\\new.bin", "C:\\app\\file.bin", false); }},
      {"move onto a file in use", [](Machine& m) { return m.MoveFile("C:\\src\\new.bin", "C:\\app\\inuse.bin", true); }},
      {"remove a folder with files", [](Machine& m) { return m.RemoveFolder("C:\\app"); }},
      {"create a folder that exists", [](Machine& m) { return m.CreateFolder("C:\\app"); }},
      {"delete a key with sub-keys", [](Machine& m) { return m.DeleteKey(kHklm, "Software\\P"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto plain = Machine0();
    const ErrorCode expected = c.change(*plain);
    EXPECT_NE(expected, kOk);
    auto fake = Machine0();
    auto journaled = MakeRunJournal(fake, kFolder);
    EXPECT_EQ(c.change(*journaled), expected);
    journaled->Commit();
    EXPECT_EQ(fake->Snapshot(), plain->Snapshot());
  }
}

// The rollback's progress bar is sized by the changes still to restore: one step each.
TEST(JournalTest, PendingChangesCountTheStepsOfTheRollBack) {
  auto fake = Machine0();
  auto journaled = MakeRunJournal(fake, kFolder);
  EXPECT_EQ(journaled->PendingChanges(), 0u);
  ASSERT_EQ(journaled->CopyFile("C:\\src\\new.bin", "C:\\app\\file.bin", {}), kOk);
  ASSERT_EQ(journaled->WriteValue(kHklm, "Software\\P\\Sub", "w", {regtype::kDword, std::string(4, '\0')}), kOk);
  const std::uint64_t pending = journaled->PendingChanges();
  EXPECT_GE(pending, 2u);
  std::uint64_t steps = 0;
  EXPECT_TRUE(journaled->RollBack([&](std::string_view) { ++steps; }));
  EXPECT_EQ(steps, pending);
  EXPECT_EQ(journaled->PendingChanges(), 0u);
}

TEST(JournalTest, ACancelledCopyLeavesTheOldFileInPlace) {
  auto fake = Machine0();
  const std::string before = fake->Snapshot();
  auto journaled = MakeRunJournal(fake, kFolder);
  EXPECT_EQ(journaled->CopyFile("C:\\src\\new.bin", "C:\\app\\file.bin", [](std::uint64_t) { return false; }),
            kErrorRequestAborted);
  EXPECT_EQ(*fake->ReadFile("C:\\app\\file.bin"), "old");
  journaled->Commit();
  EXPECT_EQ(fake->Snapshot(), before);
}

TEST(JournalTest, KeysThatCannotBeListedAreNotDeleted) {
  struct NoListing : FakeMachine {
    std::optional<std::vector<std::string>> ListValueNames(RegistryRoot, std::string_view) override {
      return std::nullopt;
    }
  };
  auto fake = std::make_shared<NoListing>();
  (void)fake->WriteValue(kHklm, "Software\\P", "v", {regtype::kDword, std::string(4, '\0')});
  auto journaled = MakeRunJournal(fake, kFolder);
  EXPECT_NE(journaled->DeleteTree(kHklm, "Software\\P"), kOk);
  EXPECT_TRUE(fake->KeyExists(kHklm, "Software\\P"));
}

// The journal is read from disk as a later start finds it: every byte value in file contents and
// registry data comes back, a torn last line and a line whose checksum does not match are left
// out (each would wrongly delete a file that was there before the run).
TEST(JournalTest, RecoveryReadsAnyBytesBackAndSkipsTornOrDamagedLines) {
  std::string allBytes;
  for (int c = 0; c < 256; ++c) allBytes.push_back(static_cast<char>(c));
  auto fake = Machine0();
  fake->AddFile("C:\\app\\bytes.bin", allBytes + allBytes, 7);
  (void)fake->WriteValue(kHklm, "Software\\P", "bin", {regtype::kBinary, allBytes});
  const std::string before = fake->Snapshot();
  std::string journalPath;
  {
    auto journaled = MakeRunJournal(fake, kFolder);
    ASSERT_EQ(journaled->WriteFile("C:\\app\\bytes.bin", "\r\n|*\\"), kOk);
    ASSERT_EQ(journaled->WriteValue(kHklm, "Software\\P", "bin", {regtype::kString, std::string("\0\n", 2)}), kOk);
    ASSERT_EQ(journaled->WriteIni("C:\\app\\new.ini", "S", "K", "V"), kOk);
    journalPath = journaled->JournalPath();
  }
  // Forward slashes: a backslash would have to be escaped in a journal line.
  ASSERT_EQ(fake->AppendFile(journalPath, "entry|90|created|Win32|C:/app/file.bin*00000000\n"), kOk);
  ASSERT_EQ(fake->AppendFile(journalPath, "entry|91|created|Win32|C:/app/inuse.bin*"), kOk);
  const auto report = RecoverInterruptedRuns(*fake, kFolder, {});
  EXPECT_EQ(report.runsRolledBack, 1u);
  EXPECT_EQ(report.stepsFailed, 0u);
  EXPECT_EQ(fake->Snapshot(), before);
}

TEST(JournalTest, RecoveryLeavesALiveRunAloneAndRestoresRunsNewestFirst) {
  auto fake = Machine0();
  const std::string before = fake->Snapshot();
  auto write = [&](const char* runId, const char* data) {
    auto journaled = std::make_shared<JournalingMachine>(fake, kFolder, runId);
    EXPECT_EQ(journaled->WriteValue(kHklm, "Software\\P\\Sub", "v", {regtype::kString, data}), kOk);
    return journaled;
  };
  // A dead run under a live one: the live run's changes sit on top, so nothing is touched.
  auto dead = write("0001", "first")->JournalPath();
  auto live = write("0002", "second");
  std::vector<std::string> lines;
  auto report = RecoverInterruptedRuns(*fake, kFolder, [&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ(report.liveRunsSkipped, 1u);
  EXPECT_EQ(report.runsRolledBack, 0u);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(fake->Value(kHklm, "Software\\P\\Sub", "v", false)->bytes, "second");
  EXPECT_TRUE(fake->GetFileInfo(live->JournalPath()));
  EXPECT_TRUE(fake->GetFileInfo(dead));
  live.reset();
  EXPECT_EQ(RecoverInterruptedRuns(*fake, kFolder, {}).runsRolledBack, 2u);
  EXPECT_EQ(fake->Snapshot(), before);

  // Both dead: the newer one goes first, or the older run's "before" would be overwritten.
  auto fake2 = Machine0();
  std::swap(fake, fake2);
  (void)write("0001", "first");
  (void)write("0002", "second");
  report = RecoverInterruptedRuns(*fake, kFolder, {});
  EXPECT_EQ(report.runsRolledBack, 2u);
  EXPECT_EQ(fake->Snapshot(), before);
}

TEST(JournalTest, AFolderHoldingOnlyKeptOriginalsLooksEmptyAndCanBeRemoved) {
  auto fake = Machine0();
  const std::string before = fake->Snapshot();
  auto journaled = MakeRunJournal(fake, kFolder);
  ASSERT_EQ(journaled->DeleteFile("C:\\app\\file.bin"), kOk);
  ASSERT_EQ(journaled->SetAttributes("C:\\app\\readonly.bin", 0), kOk);
  ASSERT_EQ(journaled->DeleteFile("C:\\app\\readonly.bin"), kOk);
  fake->FindFile("C:\\app\\inuse.bin")->locked = false;
  ASSERT_EQ(journaled->DeleteFile("C:\\app\\inuse.bin"), kOk);
  EXPECT_TRUE(journaled->FolderIsEmpty("C:\\app"));
  EXPECT_TRUE(journaled->ListFiles("C:\\app", "*", true).empty());
  ASSERT_EQ(journaled->RemoveFolder("C:\\app"), kOk);
  EXPECT_FALSE(fake->HasFolder("C:\\app"));
  fake->FindFile("C:\\src\\new.bin")->locked = true;  // a file the restore does not touch
  EXPECT_TRUE(journaled->RollBack({}));
  fake->FindFile("C:\\src\\new.bin")->locked = false;
  fake->FindFile("C:\\app\\inuse.bin")->locked = true;
  EXPECT_EQ(fake->Snapshot(), before);
}

// A change that cannot be undone now (the new file is in use) makes the rollback report failure,
// never success; the rest is restored and the next start finishes the job.
TEST(JournalTest, APartialRollBackSaysSoAndTheNextStartFinishesIt) {
  auto fake = Machine0();
  const std::string before = fake->Snapshot();
  {
    auto journaled = MakeRunJournal(fake, kFolder);
    ASSERT_EQ(journaled->CopyFile("C:\\src\\new.bin", "C:\\app\\added.bin", {}), kOk);
    ASSERT_EQ(journaled->CopyFile("C:\\src\\new.bin", "C:\\app\\file.bin", {}), kOk);
    fake->FindFile("C:\\app\\added.bin")->locked = true;
    std::vector<std::string> failures;
    EXPECT_FALSE(journaled->RollBack([&](std::string_view step) {
      if (step.rfind("FAILED: ", 0) == 0) failures.emplace_back(step);
    }));
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(*fake->ReadFile("C:\\app\\file.bin"), "old");
    EXPECT_TRUE(fake->GetFileInfo(journaled->JournalPath()));
  }
  fake->FindFile("C:\\app\\added.bin")->locked = false;
  const auto report = RecoverInterruptedRuns(*fake, kFolder, {});
  EXPECT_EQ(report.stepsRestored, 1u);  // only what was left
  EXPECT_EQ(fake->Snapshot(), before);
}

// Counts what a run costs the machine below: journal opens and appends, and renames.
struct CountingMachine : FakeMachine {
  std::size_t appenders = 0;
  std::size_t appendsOutsideAppenders = 0;
  std::size_t moves = 0;
  std::unique_ptr<FileAppender> OpenForAppend(std::string_view path) override {
    ++appenders;
    struct Appender : FileAppender {
      FakeMachine* machine;
      std::string path;
      ErrorCode Append(std::string_view bytes) override { return machine->FakeMachine::AppendFile(path, bytes); }
    };
    auto appender = std::make_unique<Appender>();
    appender->machine = this;
    appender->path = std::string(path);
    return appender;
  }
  ErrorCode AppendFile(std::string_view path, std::string_view bytes) override {
    ++appendsOutsideAppenders;
    return FakeMachine::AppendFile(path, bytes);
  }
  ErrorCode MoveFile(std::string_view from, std::string_view to, bool replace) override {
    ++moves;
    return FakeMachine::MoveFile(from, to, replace);
  }
};

// Files removed from a tree of folders, then the folders, deepest first: what an uninstall does.
// Each file is kept aside once and each folder with what it keeps goes aside in one rename; a
// rollback puts all of it back, a commit leaves nothing behind. The journal is opened once.
TEST(JournalTest, RemovingATreeKeepsEachFileAndFolderAsideOnceAndOpensTheJournalOnce) {
  auto fake = std::make_shared<CountingMachine>();
  fake->AddFolder("C:\\ProgramData");
  std::vector<std::string> files;
  for (const char* folder : {"C:\\app\\a", "C:\\app\\a\\deep", "C:\\app\\b"}) {
    for (int i = 0; i < 3; ++i) {
      files.push_back(std::string(folder) + "\\f" + std::to_string(i) + ".dat");
      fake->AddFile(files.back(), "bytes of " + files.back(), 10 + i);
    }
  }
  fake->AddFile("C:\\app\\top.dat", "top", 5);
  files.push_back("C:\\app\\top.dat");
  const std::string before = fake->Snapshot();
  auto removeAll = [&](Machine& m) {
    for (const auto& file : files) ASSERT_EQ(m.DeleteFile(file), kOk) << file;
    for (const char* folder : {"C:\\app\\a\\deep", "C:\\app\\a", "C:\\app\\b", "C:\\app"}) {
      EXPECT_TRUE(m.FolderIsEmpty(folder)) << folder;
      ASSERT_EQ(m.RemoveFolder(folder), kOk) << folder;
    }
  };
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "roll back");
    fake->appenders = fake->appendsOutsideAppenders = fake->moves = 0;
    auto journaled = MakeRunJournal(fake, kFolder);
    removeAll(*journaled);
    EXPECT_FALSE(fake->HasFolder("C:\\app"));
    EXPECT_EQ(fake->appenders, 1u);
    EXPECT_EQ(fake->appendsOutsideAppenders, 0u) << "every journal line through the one appender";
    EXPECT_EQ(fake->moves, files.size() + 4) << "one rename per file and per folder";
    if (commit) {
      journaled->Commit();
      auto plain = std::make_shared<FakeMachine>();
      plain->AddFolder("C:\\ProgramData");
      EXPECT_EQ(fake->Snapshot(), plain->Snapshot()) << "nothing kept is left";
    } else {
      EXPECT_TRUE(journaled->RollBack({}));
      EXPECT_EQ(fake->Snapshot(), before);
    }
  }
}

// A folder renamed aside whose name was taken again later in the run (an uninstall, then an
// install of the same folder): the rollback removes the new folder when it is empty, else puts
// the kept files back into it one by one.
TEST(JournalTest, AFolderKeptAsideComesBackIntoAFolderMadeAgainMeanwhile) {
  for (const bool userFileLeft : {false, true}) {
    SCOPED_TRACE(userFileLeft ? "folder made again keeps a user's file" : "folder made again is empty");
    auto fake = Machine0();
    fake->AddFile("C:\\app\\sub\\deep\\kept.dat", "deep bytes", 7);
    fake->FindFile("C:\\app\\inuse.bin")->locked = false;
    const std::string before = fake->Snapshot();
    auto journaled = MakeRunJournal(fake, kFolder);
    for (const char* file : {"C:\\app\\file.bin", "C:\\app\\inuse.bin", "C:\\app\\sub\\deep\\kept.dat"}) {
      ASSERT_EQ(journaled->DeleteFile(file), kOk) << file;
    }
    ASSERT_EQ(journaled->SetAttributes("C:\\app\\readonly.bin", attribute::kNormal), kOk);
    ASSERT_EQ(journaled->DeleteFile("C:\\app\\readonly.bin"), kOk);
    for (const char* folder : {"C:\\app\\sub\\deep", "C:\\app\\sub", "C:\\app"}) {
      ASSERT_EQ(journaled->RemoveFolder(folder), kOk) << folder;
    }
    ASSERT_EQ(journaled->CreateFolder("C:\\app"), kOk);
    ASSERT_EQ(journaled->CopyFile("C:\\src\\new.bin", "C:\\app\\file.bin", {}), kOk);
    if (userFileLeft) fake->AddFile("C:\\app\\user.txt", "mine", 9);  // not the run's: stays
    EXPECT_TRUE(journaled->RollBack({}));
    if (userFileLeft) {
      EXPECT_EQ(*fake->ReadFile("C:\\app\\user.txt"), "mine");
      ASSERT_EQ(fake->DeleteFile("C:\\app\\user.txt"), kOk);
    }
    fake->FindFile("C:\\app\\inuse.bin")->locked = true;
    EXPECT_EQ(fake->Snapshot(), before);
  }
}

}  // namespace
}  // namespace vantrel::native
