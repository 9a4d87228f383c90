// A run killed at any point is undone by the next start: the run below touches everything the
// native engine touches (files replaced, read-only, in use, deleted and copied large; folders;
// both registry views; a multi-string; the environment; INI files; undo logs; restart schedules;
// shortcuts), and is stopped at each of its writes in turn. Recovery, itself stopped at each of its
// writes and run again, must bring back the exact state of before the run.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "vantrel/native/journal.h"
#include "vantrel/native/testing/fake_machine.h"

namespace vantrel::native {
namespace {

using testing::FakeMachine;

constexpr auto kHklm = RegistryRoot::kLocalMachine;
constexpr auto kHkcu = RegistryRoot::kCurrentUser;
constexpr const char* kCommonAppData = "C:\\ProgramData";
const std::string kFolder = JournalFolderFor("{0D5A3C1E-ACME}", kCommonAppData);

struct Killed {};

RegistryData Text(std::string_view text, std::uint32_t type = regtype::kString) {
  return {type, std::string(text) + '\0'};
}

std::string LargeBytes() {
  std::string bytes(5 * 64 * 1024 + 123, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  return bytes;
}

// The machine before the run: an earlier version of the product with its logs, shared files, a
// file in use, settings in both views.
std::shared_ptr<FakeMachine> Before() {
  auto m = std::make_shared<FakeMachine>();
  m->AddFolder("C:\\ProgramData\\Orbelle\\Vantrel\\Recovery");
  m->AddFile("C:\\setup\\data\\app.exe", "new app, version 2", 500);
  m->AddFile("C:\\setup\\data\\common.dll", "new common\r\nwith lines\n", 501);
  m->AddFile("C:\\setup\\data\\big.bin", LargeBytes(), 502);
  m->AddFile("C:\\Program Files\\Acme\\app.exe", "old app, version 1", 100);
  m->AddFile("C:\\Program Files\\Acme\\inuse.dll", "old in use", 101);
  m->FindFile("C:\\Program Files\\Acme\\inuse.dll")->locked = true;
  m->AddFile("C:\\Shared\\common.dll", "old common", 102);
  m->FindFile("C:\\Shared\\common.dll")->attributes = attribute::kReadOnly | attribute::kArchive;
  m->AddFile("C:\\Program Files\\Acme\\Old\\readme.txt", "gone in version 2", 103);
  m->AddFile("C:\\Program Files\\Acme\\acme.ini", "[Main]\r\nMode=1\r\n", 104);
  m->AddFile("C:\\Program Files\\Acme\\settings.dat", std::string("a\0b|c*d\\e\n", 10), 105);
  m->AddFile("C:\\cache\\{0D5A3C1E-ACME}.native.elements.log", "Delete File\r\n", 106);
  m->AddFile("C:\\cache\\{0D5A3C1E-ACME}.native.data.log", "C:\\Program Files\\Acme\\app.exe\r\nhalf", 107);
  m->AddFile("C:\\Users\\u\\Desktop\\Acme.lnk", "old link", 108);
  m->SetBitness("Win32");
  (void)m->WriteValue(kHklm, "Software\\Acme", "Version", Text("1.0"));
  (void)m->WriteValue(kHklm, "Software\\Acme", "List", {regtype::kMultiString, std::string("a\0\0", 3)});
  (void)m->WriteValue(kHklm, "Software\\Acme\\Plugins\\One", "Path", Text("C:\\one"));
  (void)m->WriteValue(kHklm, "Software\\Acme\\Plugins", "Count", {regtype::kDword, std::string("\1\0\0\0", 4)});
  (void)m->WriteValue(kHkcu, "Environment", "PATH", Text("C:\\Windows", regtype::kExpandString));
  m->SetBitness("x64");
  (void)m->WriteValue(kHklm, "Software\\Acme", "Version", Text("1.0 (64-bit)"));
  m->SetBitness("Win32");
  return m;
}

void Ok(ErrorCode code, const char* what) {
  if (code != kOk) throw std::logic_error(std::string(what) + " failed with " + std::to_string(code));
}

// The run, through the machine it is given. tick is called at each copy progress report, so that a
// kill can land in the middle of a copy.
void RunProduct(Machine& m, const std::function<void()>& tick) {
  const std::string acme = "C:\\Program Files\\Acme\\";
  m.SetBitness("Win32");
  Ok(m.CreateFolder(acme + "bin"), "create folder");
  Ok(m.CreateFolder(acme + "bin\\data"), "create sub-folder");
  Ok(m.CopyFile("C:\\setup\\data\\app.exe", acme + "app.exe", {}), "replace app.exe");
  Ok(m.CopyFile("C:\\setup\\data\\big.bin", acme + "bin\\data\\big.bin",
                [&](std::uint64_t) {
                  tick();
                  return true;
                }),
     "copy big file");
  Ok(m.SetAttributes("C:\\Shared\\common.dll", attribute::kNormal), "clear read-only");
  Ok(m.CopyFile("C:\\setup\\data\\common.dll", "C:\\Shared\\common.dll", {}), "replace common.dll");
  Ok(m.SetFileTime("C:\\Shared\\common.dll", 999), "set time");
  // A file in use: renamed aside, deleted at restart, and replaced.
  Ok(m.MoveFile(acme + "inuse.dll", acme + "inuse.dll.0", false), "move in-use file aside");
  Ok(m.ScheduleAtRestart(acme + "inuse.dll.0", ""), "delete at restart");
  Ok(m.CopyFile("C:\\setup\\data\\common.dll", acme + "inuse.dll", {}), "copy over in-use name");
  // Files and a folder that version 2 no longer has.
  Ok(m.DeleteFile(acme + "Old\\readme.txt"), "delete old file");
  Ok(m.RemoveFolder(acme + "Old"), "remove old folder");
  Ok(m.WriteFile(acme + "settings.dat", "rewritten"), "rewrite file");
  // Registry, both views.
  Ok(m.WriteValue(kHklm, "Software\\Acme", "Version", Text("2.0")), "overwrite value");
  auto list = m.ReadValue(kHklm, "Software\\Acme", "List");
  list->bytes.pop_back();
  list->bytes += std::string("b\0\0", 3);
  Ok(m.WriteValue(kHklm, "Software\\Acme", "List", *list), "append multi-string");
  Ok(m.DeleteValue(kHklm, "Software\\Acme", "List"), "delete value");
  Ok(m.WriteValue(kHklm, "Software\\Acme", "List", *list), "write it again");
  Ok(m.DeleteTree(kHklm, "Software\\Acme\\Plugins"), "delete key tree");
  m.SetBitness("x64");
  Ok(m.WriteValue(kHklm, "Software\\Acme", "Version", Text("2.0 (64-bit)")), "overwrite 64-bit value");
  Ok(m.WriteValue(kHklm, "Software\\Acme\\New\\Deep", "Created", Text("yes")), "value in new keys");
  Ok(m.CreateKey(kHklm, "Software\\Acme\\Empty"), "create empty key");
  m.SetBitness("Win32");
  // Environment and INI.
  Ok(m.WriteValue(kHkcu, "Environment", "PATH", Text("C:\\Acme;C:\\Windows", regtype::kExpandString)), "PATH");
  Ok(m.WriteValue(kHkcu, "Environment", "ACME_HOME", Text(acme)), "new variable");
  m.BroadcastEnvironmentChange();
  Ok(m.WriteIni(acme + "acme.ini", "Main", "Mode", "2"), "INI edit");
  Ok(m.WriteIni(acme + "acme.ini", "Paths", "Home", "C:\\Acme"), "second INI edit");
  Ok(m.WriteIni(acme + "bin\\new.ini", "S", "K", "line one\r\nline two"), "new INI file");
  // Shortcuts, new and replaced.
  ShortcutSpec link;
  link.linkFile = "C:\\Users\\u\\Desktop\\Acme.lnk";
  link.target = acme + "app.exe";
  Ok(m.CreateShortcut(link), "replace shortcut");
  link.linkFile = acme + "bin\\Acme.lnk";
  Ok(m.CreateShortcut(link), "new shortcut");
  // Undo logs: repaired (cut back), appended, created.
  const std::string base = "C:\\cache\\{0D5A3C1E-ACME}";
  Ok(m.TruncateFile(base + ".native.data.log", 31), "cut back a torn log");
  Ok(m.AppendFile(base + ".native.elements.log", "Delete Folder\r\nWrite Registry\r\n"), "append log");
  Ok(m.AppendFile(base + ".native.data.log", "C:\\Program Files\\Acme\\bin\r\n\"x\"\r\n"), "append log");
  Ok(m.AppendFile(base + ".native.weight.log", "1024\r\n512\r\n"), "new log");
}

struct Harness {
  std::shared_ptr<FakeMachine> fake = Before();
  std::string before = fake->Snapshot();
  std::size_t point = 0;
  std::size_t stopAt = 0;  // 0: never
  void Hit() {
    if (++point == stopAt) throw Killed{};
  }
  void KillAt(std::size_t n) {
    point = 0;
    stopAt = n;
    fake->beforeChange = [this](std::size_t) { Hit(); };
  }
  // Runs the journaled run; true when it was killed. The journaling machine is gone afterwards,
  // as it is when its process ends.
  bool RunJournaled(bool commit = false) {
    auto journaled = MakeRunJournal(fake, kFolder);
    try {
      RunProduct(*journaled, [this] { Hit(); });
      if (commit) journaled->Commit();
    } catch (const Killed&) {
      return true;
    }
    return false;
  }
  RecoveryReport Recover() {
    return RecoverInterruptedRuns(*fake, kFolder, [](std::string_view) {});
  }
  bool RecoverKilled() {
    try {
      (void)Recover();
    } catch (const Killed&) {
      return true;
    }
    return false;
  }
};

// The number of points of a whole run (writes and progress reports).
std::size_t PointsOfRun(bool commit) {
  Harness h;
  h.KillAt(0);
  EXPECT_FALSE(h.RunJournaled(commit));
  return h.point;
}

TEST(JournalTest, RollBackOfAWholeRunRestoresEveryByteValueAndFolder) {
  Harness h;
  auto journaled = MakeRunJournal(h.fake, kFolder);
  RunProduct(*journaled, [] {});
  EXPECT_NE(h.fake->Snapshot(), h.before);
  std::vector<std::string> steps;
  EXPECT_TRUE(journaled->RollBack([&](std::string_view step) { steps.emplace_back(step); }));
  EXPECT_EQ(h.fake->Snapshot(), h.before);
  EXPECT_FALSE(steps.empty());
  for (const auto& step : steps) EXPECT_NE(step.rfind("FAILED", 0), 0u) << step;
  EXPECT_GE(h.fake->environmentBroadcasts, 2u);  // the run's and the rollback's
}

TEST(JournalTest, ARunKilledAtAnyPointIsRecoveredByTheNextStart) {
  const std::size_t points = PointsOfRun(false);
  ASSERT_GT(points, 60u);
  for (std::size_t k = 1; k <= points; ++k) {
    SCOPED_TRACE("killed at point " + std::to_string(k));
    Harness h;
    h.KillAt(k);
    ASSERT_TRUE(h.RunJournaled());
    h.KillAt(0);
    const auto report = h.Recover();
    EXPECT_EQ(report.stepsFailed, 0u);
    ASSERT_EQ(h.fake->Snapshot(), h.before);
    // A second start finds nothing left to do.
    EXPECT_EQ(h.Recover().runsRolledBack, 0u);
  }
}

TEST(JournalTest, ARecoveryKilledAtAnyPointCanRunAgain) {
  const std::size_t points = PointsOfRun(false);
  // Runs killed early, half-way and after their last write; each recovery killed at each of its
  // own points, then run to the end.
  for (std::size_t k : {std::size_t{7}, points / 2, points + 1}) {
    std::size_t recoveryPoints = 0;
    {
      Harness h;
      h.KillAt(k);
      h.RunJournaled();
      h.KillAt(0);
      (void)h.Recover();
      recoveryPoints = h.point;
    }
    ASSERT_GT(recoveryPoints, 3u);
    for (std::size_t j = 1; j <= recoveryPoints; ++j) {
      SCOPED_TRACE("run killed at " + std::to_string(k) + ", recovery killed at " + std::to_string(j));
      Harness h;
      h.KillAt(k);
      h.RunJournaled();
      h.KillAt(j);
      ASSERT_TRUE(h.RecoverKilled());
      // And once more half-way through the second attempt.
      h.KillAt(j / 2 + 1);
      h.RecoverKilled();
      h.KillAt(0);
      EXPECT_EQ(h.Recover().stepsFailed, 0u);
      ASSERT_EQ(h.fake->Snapshot(), h.before);
    }
  }
}

TEST(JournalTest, ARollBackKilledAtAnyPointIsFinishedByTheNextStart) {
  for (std::size_t j = 1;; ++j) {
    SCOPED_TRACE("rollback killed at " + std::to_string(j));
    Harness h;
    bool killed = false;
    {
      auto journaled = MakeRunJournal(h.fake, kFolder);
      RunProduct(*journaled, [] {});
      h.KillAt(j);
      try {
        EXPECT_TRUE(journaled->RollBack({}));
      } catch (const Killed&) {
        killed = true;
      }
    }
    h.KillAt(0);
    (void)h.Recover();
    ASSERT_EQ(h.fake->Snapshot(), h.before);
    if (!killed) break;
  }
}

TEST(JournalTest, CommitKeepsTheNewStateAndLeavesNothingBehindEvenWhenKilled) {
  // The same run straight on a machine without journal: the state a commit must end in, apart
  // from file times (the fake's clock counts every write, the journal's too).
  auto withoutTimes = [](std::string snapshot) {
    std::string out;
    std::size_t start = 0;
    while (start < snapshot.size()) {
      auto end = snapshot.find('\n', start);
      std::string line = snapshot.substr(start, end - start);
      if (auto t = line.find(" time="); t != std::string::npos) line.erase(t, line.find(' ', t + 1) - t);
      out += line + "\n";
      start = end + 1;
    }
    return out;
  };
  auto plain = Before();
  RunProduct(*plain, [] {});
  const std::string expected = withoutTimes(plain->Snapshot());

  Harness committed;
  committed.KillAt(0);
  ASSERT_FALSE(committed.RunJournaled(true));
  const std::string after = committed.fake->Snapshot();
  EXPECT_EQ(withoutTimes(after), expected);
  EXPECT_EQ(after.find(".~"), std::string::npos);       // no kept original
  EXPECT_EQ(after.find("recovery\\{"), std::string::npos);  // no journal, no journal folder

  const std::size_t points = committed.point;
  const std::size_t runPoints = PointsOfRun(false);
  for (std::size_t k = runPoints + 1; k <= points; ++k) {
    SCOPED_TRACE("commit killed at " + std::to_string(k));
    Harness h;
    h.KillAt(k);
    ASSERT_TRUE(h.RunJournaled(true));
    h.KillAt(0);
    (void)h.Recover();
    // Killed before its commit line is on disk, the run never committed and is rolled back.
    ASSERT_EQ(h.fake->Snapshot(), k == runPoints + 1 ? h.before : after);
  }
}

}  // namespace
}  // namespace vantrel::native
