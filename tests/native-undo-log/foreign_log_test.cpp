// Removing an earlier revision's log after the uninstall that used it. The paths come from script
// variables: whatever they say, nothing outside the cache root, no root and nothing behind a link
// may go.
#include <gtest/gtest.h>

#include <set>

#include "vantrel/native/testing/fake_machine.h"
#include "vantrel/native/undo_log.h"
#include "vantrel/script/ascii.h"

namespace vantrel::native {
namespace {

using testing::FakeMachine;

// Checks the removal of an earlier revision's log after the uninstall that used it. Each test
// gives CleanUpForeignLog a machine, the NATIVE_LOGGING value, the old log base and a cache root,
// and collects the lines it reports through the CleanUp helper. When the logging base equals the
// old log, ignoring case, the whole revision folder goes; otherwise only the four log files go.
// Paths outside a revision folder directly under the root are refused whole and change nothing.
// LinkingMachine marks chosen folders or files as reparse points, so the tests can check that
// links are kept and block their parents.
constexpr const char* kRoot = "C:\\ProgramData\\Orbelle\\Cache\\";
constexpr const char* kOldLog = "C:\\ProgramData\\Orbelle\\Cache\\{OLD}\\{PRODUCT}";

// Folders named here are links (junctions): the fake has no links of its own.
class LinkingMachine : public FakeMachine {
 public:
  std::set<std::string> links;  // lower case
  // The lookup lower-cases the path before checking links, so entries must be inserted in lower
  // case.
  std::optional<FileInfo> GetFileInfo(std::string_view path) override {
    auto info = FakeMachine::GetFileInfo(path);
    if (info && links.count(script::AsciiToLower(path))) info->attributes |= attribute::kReparsePoint;
    return info;
  }
};

// Each of the four names from LogFileNames gets a one-line log, so every log counts as complete.
void AddLog(FakeMachine& machine, std::string_view base) {
  for (const auto& name : LogFileNames(base)) machine.AddFile(name, "Delete File\r\n");
}

// Holds the result and each line the cleanup reported, in order.
struct Run {
  bool result = false;
  std::vector<std::string> lines;
};

Run CleanUp(Machine& machine, std::string_view nativeLogging, std::string_view nativeOldLog,
            std::string_view cacheRoot = kRoot) {
  Run run;
  run.result = CleanUpForeignLog(machine, nativeLogging, nativeOldLog, cacheRoot,
                                 [&](std::string_view line) { run.lines.emplace_back(line); });
  return run;
}

TEST(ForeignLogTest, TheOldRevisionsFolderGoesWholeAndAMovedLogOnlyItsFiles) {
  {
    FakeMachine machine;
    AddLog(machine, kOldLog);
    machine.AddFile("C:\\ProgramData\\Orbelle\\Cache\\{OLD}\\setup.exe", "MZ");
    machine.AddFile("C:\\ProgramData\\Orbelle\\Cache\\{OLD}\\data\\sub\\a.bin", "a");
    machine.AddFile("C:\\ProgramData\\Orbelle\\Cache\\{NEW}\\setup.exe", "MZ");
    machine.FindFile("C:\\ProgramData\\Orbelle\\Cache\\{OLD}\\setup.exe")->attributes = attribute::kReadOnly;
    // The logging value differs from kOldLog only in case, so it counts as the old log and the
    // whole {OLD} folder goes, read-only file and nested folders included.
    const auto run = CleanUp(machine, "c:\\programdata\\orbelle\\cache\\{old}\\{PRODUCT}", kOldLog);
    EXPECT_TRUE(run.result);
    EXPECT_FALSE(machine.HasFolder("C:\\ProgramData\\Orbelle\\Cache\\{OLD}"));
    EXPECT_TRUE(machine.FindFile("C:\\ProgramData\\Orbelle\\Cache\\{NEW}\\setup.exe"));
    // Only the revision folder goes: the sibling {NEW} and the cache root itself stay.
    EXPECT_TRUE(machine.HasFolder(kRoot));
  }
  {
    // The script moved the old log elsewhere in the cache: only its four files go.
    FakeMachine machine;
    const std::string moved = "C:\\ProgramData\\Orbelle\\Cache\\kept\\old";
    AddLog(machine, moved);
    machine.AddFile("C:\\ProgramData\\Orbelle\\Cache\\kept\\other.txt", "x");
    // The logging base differs from the old log, so it is a moved log, and only its four files are
    // deleted.
    EXPECT_TRUE(CleanUp(machine, moved, kOldLog).result);
    for (const auto& name : LogFileNames(moved)) EXPECT_FALSE(machine.FindFile(name)) << name;
    EXPECT_TRUE(machine.FindFile("C:\\ProgramData\\Orbelle\\Cache\\kept\\other.txt"));
  }
  {
    // Nothing to do: logging off, or the log is gone already.
    FakeMachine machine;
    // An empty value, "false" in any case, and a log that no longer exists are all treated as
    // success with nothing to remove.
    EXPECT_TRUE(CleanUp(machine, "", kOldLog).result);
    EXPECT_TRUE(CleanUp(machine, "false", kOldLog).result);
    EXPECT_TRUE(CleanUp(machine, kOldLog, kOldLog).result);
  }
}

TEST(ForeignLogTest, PathsOutsideTheCacheRootOrAtARootAreRefused) {
  const struct {
    const char* what;
    const char* nativeLogging;
    const char* nativeOldLog;
    const char* cacheRoot;
  } cases[] = {
      {"outside the cache root", "C:\\Windows\\System32\\x", "C:\\Windows\\System32\\x", kRoot},
      {"a sibling with the root's name as prefix", "C:\\ProgramData\\Orbelle\\CacheX\\{OLD}\\p",
       "C:\\ProgramData\\Orbelle\\CacheX\\{OLD}\\p", kRoot},
      {"the cache root's own folder", "C:\\ProgramData\\Orbelle\\Cache\\p", "C:\\ProgramData\\Orbelle\\Cache\\q",
       kRoot},
      {"a drive root", "C:\\p", "C:\\q", "C:\\"},
      {"deeper than a revision folder", "C:\\ProgramData\\Orbelle\\Cache\\{OLD}\\sub\\p",
       "C:\\ProgramData\\Orbelle\\Cache\\{OLD}\\sub\\p", kRoot},
      {"a revision folder without the log", "C:\\ProgramData\\Orbelle\\Cache\\{OLD}\\other",
       "C:\\ProgramData\\Orbelle\\Cache\\{OLD}\\q", kRoot},
      {"parent references", "C:\\ProgramData\\Orbelle\\Cache\\..\\..\\x\\p",
       "C:\\ProgramData\\Orbelle\\Cache\\..\\..\\x\\p", kRoot},
      {"dots Windows drops", "C:\\ProgramData\\Orbelle\\Cache\\...\\p", "C:\\ProgramData\\Orbelle\\Cache\\...\\p",
       kRoot},
      {"forward slashes", "C:\\ProgramData\\Orbelle\\Cache\\x/../../p", "C:\\ProgramData\\Orbelle\\Cache\\x/../../p",
       kRoot},
      {"a relative path", "Cache\\{OLD}\\p", "Cache\\{OLD}\\p", "Cache\\"},
      {"no cache root", kOldLog, kOldLog, ""},
      {"a device path", "\\\\?\\C:\\ProgramData\\Orbelle\\Cache\\{OLD}\\p", "\\\\?\\C:\\ProgramData\\Orbelle\\Cache\\{OLD}\\p",
       "\\\\?\\C:\\ProgramData\\Orbelle\\Cache\\"},
  };
  // Every case runs on a machine that holds complete logs at all the listed bases. Any wrong
  // deletion would change the snapshot.
  for (const auto& c : cases) {
    FakeMachine machine;
    for (const char* base : {"C:\\Windows\\System32\\x", "C:\\ProgramData\\Orbelle\\CacheX\\{OLD}\\p",
                             "C:\\ProgramData\\Orbelle\\Cache\\p", "C:\\ProgramData\\Orbelle\\Cache\\q", "C:\\p",
                             "C:\\q", "C:\\ProgramData\\x\\p", "C:\\ProgramData\\Orbelle\\Cache\\{OLD}\\sub\\p",
                             kOldLog}) {
      AddLog(machine, base);
    }
    const std::string before = machine.Snapshot();
    const auto run = CleanUp(machine, c.nativeLogging, c.nativeOldLog, c.cacheRoot);
    EXPECT_FALSE(run.result) << c.what;
    EXPECT_EQ(machine.Snapshot(), before) << c.what;
    ASSERT_EQ(run.lines.size(), 1u) << c.what;
    // A refusal reports exactly one line with this prefix and returns false.
    EXPECT_EQ(run.lines[0].rfind("        < foreign log kept, ", 0), 0u) << run.lines[0];
  }
}

TEST(ForeignLogTest, LinksAreNeverFollowed) {
  const std::string old = "C:\\ProgramData\\Orbelle\\Cache\\{OLD}";
  {
    // A link on the way to the folder: nothing is touched.
    LinkingMachine machine;
    AddLog(machine, kOldLog);
    // The revision folder itself is a link, so the cleanup stops before it deletes anything and
    // names the link in its line.
    machine.links.insert(script::AsciiToLower(old));
    const std::string before = machine.Snapshot();
    const auto run = CleanUp(machine, kOldLog, kOldLog);
    EXPECT_FALSE(run.result);
    EXPECT_EQ(machine.Snapshot(), before);
    EXPECT_NE(run.lines.at(0).find("link"), std::string::npos);
  }
  {
    // A link inside the folder keeps what lies behind it, and the folders above it.
    LinkingMachine machine;
    AddLog(machine, kOldLog);
    machine.AddFile(old + "\\data\\linked\\system.dll", "keep");
    machine.AddFile(old + "\\data\\own.bin", "go");
    machine.AddFile(old + "\\other\\own.bin", "go");
    machine.links.insert(script::AsciiToLower(old + "\\data\\linked"));
    const auto run = CleanUp(machine, kOldLog, kOldLog);
    // The result is false because something had to be kept, even though the rest was removed.
    EXPECT_FALSE(run.result);
    EXPECT_TRUE(machine.FindFile(old + "\\data\\linked\\system.dll"));
    EXPECT_FALSE(machine.FindFile(old + "\\data\\own.bin"));
    // A sibling folder with no link inside goes entirely, while data stays as the parent of the
    // link.
    EXPECT_FALSE(machine.HasFolder(old + "\\other"));
    for (const auto& name : LogFileNames(kOldLog)) EXPECT_FALSE(machine.FindFile(name));
  }
  {
    // One of the four files is a link: it stays, the others go.
    LinkingMachine machine;
    AddLog(machine, "C:\\ProgramData\\Orbelle\\Cache\\kept\\old");
    const auto names = LogFileNames("C:\\ProgramData\\Orbelle\\Cache\\kept\\old");
    // names[1] is made a link while the other three stay plain files.
    machine.links.insert(script::AsciiToLower(names[1]));
    EXPECT_FALSE(CleanUp(machine, "C:\\ProgramData\\Orbelle\\Cache\\kept\\old", kOldLog).result);
    EXPECT_TRUE(machine.FindFile(names[1]));
    EXPECT_FALSE(machine.FindFile(names[0]));
  }
}

}  // namespace
}  // namespace vantrel::native
