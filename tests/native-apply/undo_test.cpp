// The undo of the log, newest record first: registry values and the keys their change created,
// folders, environment variables and INI entries; its log lines, its progress, and what stops it.

#include <gtest/gtest.h>

#include <algorithm>

#include "apply_fixture.h"
#include "vantrel/native/undo_log.h"

namespace vantrel::native {
namespace {

using namespace std::string_literals;

// Every registry change in these tests goes under the local machine root.
constexpr RegistryRoot kLm = RegistryRoot::kLocalMachine;

// Each test starts with "Software\\Existing" present, so any key below it that a write adds counts
// as created by that write.
class UndoLog : public ApplyFixture {
 protected:
  UndoLog() { machine.AddKey(kLm, "Software\\Existing"); }

  // Goes through the real immediate apply, so the undo record comes from AddUndoRecord, in the
  // bitness view given.
  void WriteRegistry(std::string key, std::string name, std::string bitness = "Win32") {
    ASSERT_EQ(Immediate("Write Registry", {"FALSE", "2", std::move(key), std::move(name), "1", "STRING"},
                        std::move(bitness)),
              kOutcomeDone);
  }
  // Pushes a record directly with weight "1024" and Win32. With nested set, the data is
  // comma-texted once more, giving the one-field form that environment and INI records take.
  void AddRecord(std::string operation, const std::vector<std::string>& items, bool nested = false) {
    const std::string data = script::ToCommaText(items);
    state.pendingUndo.push_back({std::move(operation), nested ? script::ToCommaText({data}) : data, "1024", "Win32"});
  }
};

// The write creates New1 and New2 below Existing. The uninstall removes the value, then New2, then
// New1, and leaves Existing and its value Keep in place.
TEST_F(UndoLog, ARegistryValueGoesWithTheKeysItsChangeCreatedAndNothingElse) {
  ASSERT_EQ(machine.WriteValue(kLm, "Software\\Existing", "Keep", Sz("k")), kOk);
  WriteRegistry("Software\\Existing\\New1\\New2", "V");
  // Drops the write's own log lines, so only the uninstall's are compared.
  host.lines.clear();

  EXPECT_EQ(Request("UNINSTALL"), kOutcomeDone);

  EXPECT_FALSE(machine.HasKey(kLm, "Software\\Existing\\New1\\New2", false));
  EXPECT_FALSE(machine.HasKey(kLm, "Software\\Existing\\New1", false));
  EXPECT_TRUE(machine.HasKey(kLm, "Software\\Existing", false));
  EXPECT_EQ(machine.Value(kLm, "Software\\Existing", "Keep", false), Sz("k"));
  // The data line is the record as written: the root's handle text, key, value name, and then the
  // created keys, deepest first.
  EXPECT_EQ(host.lines,
            (std::vector<std::string>{
                "      <NATIVE UNINSTALL>", "        <Delete Registry>",
                "        < -2147483646,Software\\Existing\\New1\\New2,V,Software\\Existing\\New1\\New2,"
                "Software\\Existing\\New1 >",
                "          < HKEY_LOCAL_MACHINE\\Software\\Existing\\New1\\New2\\V >",
                "          < HKEY_LOCAL_MACHINE\\Software\\Existing\\New1\\New2 >",
                "          < HKEY_LOCAL_MACHINE\\Software\\Existing\\New1 >", "        </Delete Registry>",
                "      </NATIVE UNINSTALL>"}));
}

// After the x64 write, New1 gets a value of someone else's in both views. The undo removes New2
// but keeps New1, and the machine is left in the Win32 view it had before.
TEST_F(UndoLog, ACreatedKeySomeoneFilledSinceIsKeptWithEveryKeyAboveIt) {
  WriteRegistry("Software\\Existing\\New1\\New2", "V", "x64");
  machine.SetBitness("Win32");
  ASSERT_EQ(machine.WriteValue(kLm, "Software\\Existing\\New1", "Theirs", Sz("t")), kOk);
  machine.SetBitness("x64");
  ASSERT_EQ(machine.WriteValue(kLm, "Software\\Existing\\New1", "Theirs", Sz("t")), kOk);
  machine.SetBitness("Win32");

  EXPECT_EQ(Request("UNINSTALL"), kOutcomeDone);

  EXPECT_FALSE(machine.HasKey(kLm, "Software\\Existing\\New1\\New2", true));
  EXPECT_TRUE(machine.HasKey(kLm, "Software\\Existing\\New1", true));
  EXPECT_TRUE(machine.HasKey(kLm, "Software\\Existing\\New1", false));
  EXPECT_EQ(machine.bitness, "Win32");
}

// The key already existed, so the record lists no created keys and only the value goes.
TEST_F(UndoLog, AValueWrittenIntoAnExistingKeyTakesNoKeyWithIt) {
  WriteRegistry("Software\\Existing", "V");
  EXPECT_EQ(Request("UNINSTALL"), kOutcomeDone);
  EXPECT_TRUE(machine.HasKey(kLm, "Software\\Existing", false));
  EXPECT_EQ(machine.Value(kLm, "Software\\Existing", "V", false), std::nullopt);
}

// The trailing backslash still yields the folders App and Vendor. The user file in Vendor keeps
// Vendor, while App is removed.
TEST_F(UndoLog, FoldersGoDeepestFirstAndAFolderWithAUserFileInItStays) {
  machine.AddFolder("C:\\Program Files");
  ASSERT_EQ(Immediate("Create Folder", {"C:\\Program Files\\Vendor\\App\\"}), kOutcomeDone);
  ASSERT_TRUE(machine.HasFolder("C:\\Program Files\\Vendor\\App"));
  machine.AddFile("C:\\Program Files\\Vendor\\notes.txt", "mine");

  EXPECT_EQ(Request("UNINSTALL"), kOutcomeDone);

  EXPECT_FALSE(machine.HasFolder("C:\\Program Files\\Vendor\\App"));
  EXPECT_TRUE(machine.HasFolder("C:\\Program Files\\Vendor"));
  EXPECT_NE(machine.FindFile("C:\\Program Files\\Vendor\\notes.txt"), nullptr);
}

// Each value written into an existing key weighs 512, so the maximum is 1024. An uninstall
// publishes 512 and then 1024, and a rollback publishes 512 and then 0. The first text names B,
// the newest record. NATIVE_PROGRESS and progressMaximum get back their earlier values.
TEST_F(UndoLog, ProgressCountsUpInAnUninstallAndDownInARollbackAndIsGivenBackAfter) {
  for (const char* request : {"UNINSTALL", "ROLLBACK"}) {
    SCOPED_TRACE(request);
    WriteRegistry("Software\\Existing", "A");
    WriteRegistry("Software\\Existing", "B");
    host.variables["NATIVE_PROGRESS"] = "70";
    state.progressMaximum = 99;
    host.published.clear();

    EXPECT_EQ(Request(request), kOutcomeDone);

    ASSERT_EQ(host.published.size(), 2u);
    const bool rollback = std::string_view(request) == "ROLLBACK";
    EXPECT_EQ(host.published[0].maximum, 1024);
    EXPECT_EQ(host.published[0].position, rollback ? 512 : 512);
    EXPECT_EQ(host.published[1].position, rollback ? 0 : 1024);
    EXPECT_EQ(host.published[0].text, "HKEY_LOCAL_MACHINE\\Software\\Existing\\B");
    EXPECT_EQ(host.variables["NATIVE_PROGRESS"], "70");
    EXPECT_EQ(state.progressMaximum, 99u);
    // The log files stay as they were: empty them for the next round.
    for (const std::string& file : LogFileNames("C:\\Cache\\Rev1\\{PRODUCT}")) ASSERT_EQ(machine.DeleteFile(file), kOk);
  }
}

// FailNext makes the next access under Existing fail with access denied. Under ABORT the uninstall
// fails and no Delete Registry block closes. With PROMPT and a stop callback that reports true,
// the uninstall fails again after New is gone but Old remains. A rollback with the same callback
// still removes Old.
TEST_F(UndoLog, AnAbortStopsTheUndoAndACancelStopsOnlyAnUninstall) {
  WriteRegistry("Software\\Existing", "Old");
  WriteRegistry("Software\\Existing", "New");
  host.variables["NATIVE_ERROR"] = "ABORT";
  machine.FailNext("Software\\Existing", kErrorAccessDenied);
  EXPECT_EQ(Request("UNINSTALL"), kOutcomeFailed);
  EXPECT_TRUE(machine.Value(kLm, "Software\\Existing", "Old", false).has_value());
  EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), "        </Delete Registry>"), 0);

  host.variables["NATIVE_ERROR"] = "PROMPT";
  host.stop = [] { return true; };
  host.lines.clear();
  EXPECT_EQ(Request("UNINSTALL"), kOutcomeFailed);
  EXPECT_FALSE(machine.Value(kLm, "Software\\Existing", "New", false).has_value());
  EXPECT_TRUE(machine.Value(kLm, "Software\\Existing", "Old", false).has_value());

  EXPECT_EQ(Request("ROLLBACK"), kOutcomeDone);
  EXPECT_FALSE(machine.Value(kLm, "Software\\Existing", "Old", false).has_value());
}

// Rev2 does not exist, so the flush has to create it, and the rollback removes it afterwards.
TEST_F(UndoLog, ALogFolderMadeOnlyForTheUndoIsRemovedAfterIt) {
  state.cacheFolder = "C:\\Cache\\Rev2\\";
  WriteRegistry("Software\\Existing", "V");
  EXPECT_EQ(Request("ROLLBACK"), kOutcomeDone);
  EXPECT_EQ(machine.Value(kLm, "Software\\Existing", "V", false), std::nullopt);
  EXPECT_FALSE(machine.HasFolder("C:\\Cache\\Rev2"));
}

// "5l2" is rejected before any record is undone: the outcome is unexpected, a general failure is
// set, and V is still there.
TEST_F(UndoLog, AWeightThatIsNotANumberIsAnUnexpectedErrorBeforeAnythingIsUndone) {
  WriteRegistry("Software\\Existing", "V");
  state.pendingUndo.back().weight = "5l2";
  EXPECT_EQ(Request("UNINSTALL"), kOutcomeUnexpected);
  EXPECT_EQ(state.lastError, "General setup failure");
  EXPECT_TRUE(machine.Value(kLm, "Software\\Existing", "V", false).has_value());
}

// Removes the added text at its first occurrence, keeping the value's type. A: "C:\\a;C:\\b" minus
// ";C:\\b" gives "C:\\a". B: "x;y;x" minus "x" gives ";y;x". Absent text leaves the value
// untouched. A replaced value is deleted, except Path. Only the three changed values broadcast.
TEST_F(UndoLog, EnvironmentVariablesLoseWhatTheInstallAddedAndAReplacedPathIsKept) {
  constexpr RegistryRoot kCu = RegistryRoot::kCurrentUser;
  // Records carry the root as handle text, just as AddUndoRecord writes it.
  const std::string root = RootHandleText(kCu);
  struct Case {
    const char* name;
    std::optional<RegistryData> current;
    const char* added;
    const char* type;
    const char* replaced;
    std::optional<RegistryData> expected;
  };
  const Case cases[] = {
      {"A", RegistryData{regtype::kExpandString, "C:\\a;C:\\b\0"s}, ";C:\\b", "2", "FALSE",
       RegistryData{regtype::kExpandString, "C:\\a\0"s}},
      {"B", Sz("x;y;x"), "x", "1", "FALSE", Sz(";y;x")},             // the first occurrence only
      {"C", Sz("C:\\other"), ";C:\\b", "1", "FALSE", Sz("C:\\other")},  // not there: untouched
      {"D", Sz("mine"), "mine", "1", "TRUE", std::nullopt},             // replaced: deleted
      {"Path", Sz("C:\\Windows"), "C:\\Windows", "2", "TRUE", Sz("C:\\Windows")},
  };
  for (const Case& c : cases) {
    if (c.current) {
      ASSERT_EQ(machine.WriteValue(kCu, "Environment", c.name, *c.current), kOk);
    }
    AddRecord("Delete Environment", {root, "Environment", c.name, c.added, c.type, c.replaced}, true);
  }
  EXPECT_EQ(Request("UNINSTALL"), kOutcomeDone);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(machine.Value(kCu, "Environment", c.name, false), c.expected);
  }
  EXPECT_EQ(machine.environmentBroadcasts, 3u);  // A, B and D changed
}

// The list value is removed, keeping the separator style the entry had: "x, y, z" becomes "x, z"
// and "x,y,z" becomes "x,z". "Y" matches "y". When only the value is left, even with spaces around
// it, the key is deleted. An empty list value also deletes the key.
TEST_F(UndoLog, IniEntriesLoseTheirListValueInTheFormItTookOrAreDeleted) {
  const std::string file = "C:\\App\\app.ini";
  machine.AddFolder("C:\\App");
  struct Case {
    const char* key;
    const char* current;
    const char* listValue;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"A", "x, y, z", "y", "x, z"},
      {"B", "x,y,z", "Y", "x,z"},
      {"C", "y", "y", std::nullopt},
      {"D", " y ", "y", std::nullopt},
      {"E", "x, z", "y", "x, z"},
      {"F", "written", "", std::nullopt},  // no list value: the key goes
  };
  for (const Case& c : cases) {
    ASSERT_EQ(machine.WriteIni(file, "Plugins", c.key, std::string(c.current)), kOk);
    AddRecord("Remove INI Entry", {file, "Plugins", c.key, c.listValue}, true);
  }
  EXPECT_EQ(Request("UNINSTALL"), kOutcomeDone);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(machine.ReadIni(file, "Plugins", c.key), c.expected);
  }
}

// A file that is already gone raises no question. Delete Service is logged with its block but
// changes nothing.
TEST_F(UndoLog, FilesAreDeletedAndOperationsNotUndoneYetArePassedOver) {
  machine.AddFile("C:\\App\\a b.dll", "bytes");
  AddRecord("Delete File", {"C:\\App\\a b.dll"});
  AddRecord("Delete File", {"C:\\App\\gone.dll"});
  AddRecord("Delete Service", {"AppService"});
  EXPECT_EQ(Request("UNINSTALL"), kOutcomeDone);
  EXPECT_EQ(machine.FindFile("C:\\App\\a b.dll"), nullptr);
  EXPECT_TRUE(host.questions.empty());
  EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), "        </Delete Service>"), 1);
}

// A locked file that can be moved is renamed to "movable.dll.0" without needing a restart. One
// locked against moving stays, is scheduled for deletion at the restart with an empty destination,
// and sets restartRequired. Neither case asks a question.
TEST_F(UndoLog, AFileInUseIsMovedAsideOrDeletedAtTheRestartWithoutAQuestion) {
  machine.AddFile("C:\\App\\movable.dll", "bytes");
  machine.FindFile("C:\\App\\movable.dll")->locked = true;
  machine.AddFile("C:\\App\\pinned.dll", "bytes");
  machine.FindFile("C:\\App\\pinned.dll")->locked = true;
  machine.FindFile("C:\\App\\pinned.dll")->lockedAgainstMove = true;
  AddRecord("Delete File", {"C:\\App\\movable.dll"});
  EXPECT_EQ(Request("UNINSTALL"), kOutcomeDone);
  EXPECT_EQ(machine.FindFile("C:\\App\\movable.dll"), nullptr);
  EXPECT_NE(machine.FindFile("C:\\App\\movable.dll.0"), nullptr);
  EXPECT_FALSE(state.restartRequired);

  // The flush appends to the log, so the first round's files are deleted before the second
  // uninstall.
  for (const std::string& file : LogFileNames("C:\\Cache\\Rev1\\{PRODUCT}")) {
    ASSERT_EQ(machine.DeleteFile(file), kOk);  // a fresh log for the second uninstall
  }
  AddRecord("Delete File", {"C:\\App\\pinned.dll"});
  EXPECT_EQ(Request("UNINSTALL"), kOutcomeDone);
  EXPECT_NE(machine.FindFile("C:\\App\\pinned.dll"), nullptr);
  EXPECT_TRUE(state.restartRequired);
  EXPECT_NE(std::find(machine.restartSchedule.begin(), machine.restartSchedule.end(),
                      std::pair<std::string, std::string>{"C:\\App\\pinned.dll", ""}),
            machine.restartSchedule.end());
  EXPECT_TRUE(host.questions.empty());
}

}  // namespace
}  // namespace vantrel::native
