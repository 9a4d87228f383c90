// Recording of the install commands in deferred mode: the value list each command resolves, the
// weight it adds, the command header it names, and the records the change set keeps.

#include <gtest/gtest.h>

#include "vantrel/native/change_set.h"
#include "vantrel/native/testing/native_run_fixture.h"
#include "vantrel/script/comma_text.h"
#include "vantrel/script/script_error.h"

namespace vantrel::native::testing {
namespace {

// Checks that, in deferred mode, each install command is only recorded and never applied. Each
// command adds one change record that holds its name, its 1-based position, the current bitness
// and its resolved value list as comma text. The command's weight is added to the deferred total.
// The parameterised cases use the Recording fixture, which seeds the variables, a translate hook
// and files of known sizes. The plain tests run short scripts through the same fixture to check
// headers, bitness, record numbering, the root code and the engine switches.
constexpr const char* kHeader = "0A1B2C3D";

// One parameterised case: label names the instantiation, expected is the value list before it is
// turned into comma text, and weight is the deferredWeightTotal that one recorded command must
// leave.
struct RecordingCase {
  const char* label;
  std::vector<std::string> command;  // name, then parameters
  std::vector<std::string> expected;
  std::uint64_t weight;
};

void PrintTo(const RecordingCase& c, std::ostream* os) { *os << c.label; }

class Recording : public NativeRunFixture, public ::testing::WithParamInterface<RecordingCase> {
 protected:
  Recording() {
    // The text TRUE turns deferred mode on, so each command below only adds to the change set.
    store.Set("DELAYUNTIL_APPLYCHANGES", "True");
    store.Set("APP", "C:\\Program Files\\App");
    store.Set("CO", "Orbelle");
    store.Set("STARTMENU", "C:\\Menu");
    store.Set("ALLUSERS", "FALSE");
    // Localised texts show the position they were translated as.
    hooks.translateCommandText = [](std::string_view text, std::string_view, std::size_t position) {
      // Position counts the localised values inside one command, so a first text "Svc" becomes
      // "[Svc#1]" and a fifth becomes "[...#5]".
      return "[" + std::string(text) + "#" + std::to_string(position) + "]";
    };
    // Sizes are chosen so each weight shows which files were counted. Under src, a.dat (100) and
    // b\c.dat (23) match *.dat and c.txt (1000) does not. Under C:\Src, a.dat (7) sits at the top
    // and b\c.dat (20) one level down.
    machine->AddFile("C:\\Program Files\\App\\src\\a.dat", std::string(100, 'a'));
    machine->AddFile("C:\\Program Files\\App\\src\\b\\c.dat", std::string(23, 'c'));
    machine->AddFile("C:\\Program Files\\App\\src\\b\\c.txt", std::string(1000, 'x'));
    machine->AddFile("C:\\Src\\a.dat", std::string(7, 'a'));
    machine->AddFile("C:\\Src\\b\\c.dat", std::string(20, 'c'));
  }
};

TEST_P(Recording, ResolvesTheValuesAndAddsTheWeight) {
  const RecordingCase& c = GetParam();
  // The header list pairs header kHeader with command index 0, so commands that need a header take
  // kHeader as their first value.
  auto& commands = StartParts({c.command}, {kHeader, "0"});
  // A language is set so that the translate hook runs on each command's localised values.
  commands.Run().SetLanguage("German");
  commands.Step(0);

  ASSERT_EQ(State().changeSet.size(), 1u);
  const ChangeRecord& record = State().changeSet[0];
  EXPECT_EQ(record.name, c.command[0]);
  // The number is the command's 1-based position in the script: the only command gives "1".
  EXPECT_EQ(record.number, "1");
  EXPECT_EQ(record.bitness, "Win32");
  EXPECT_EQ(record.values, script::ToCommaText(c.expected));
  // Parsing the comma text back must give the same list, so values with commas or quotes survive
  // the round trip.
  EXPECT_EQ(script::ParseCommaText(record.values), c.expected);
  EXPECT_EQ(State().deferredWeightTotal, c.weight);
  // In deferred mode nothing may reach the apply thread, so seen must stay empty.
  EXPECT_TRUE(seen.empty()) << "a deferred command started the apply thread";
}

const std::string kApp = "C:\\Program Files\\App";

// Traced values: Write Registry root 4 becomes "1" because ALLUSERS is FALSE. A seventh parameter
// FALSE gives STRING and -1 gives INTEGER; other text such as APPEND is kept. A doubled backslash
// after $APP$ collapses to one. Install Service turns "~" into $NULL$. Edit INI File joins folder
// and file with one backslash and moves the level last. Copy/Move weighs 100 + 23 = 123. The text
// after "|" in Create Shortcut parameters is dropped. Advertised Shortcut still records, but with
// an empty list.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, Recording,
    ::testing::Values(
        RecordingCase{"WriteRegistryNoUndoPerUserString",
                      {"Write Registry", "10", "4", "Software\\$CO$", "Path", "$APP$", "TRUE", "FALSE"},
                      {"TRUE", "1", "Software\\Orbelle", "Path", kApp, "STRING"},
                      512},
        RecordingCase{"WriteRegistryTypeFromP7",
                      {"Write Registry", "0", "3", "K", "N", "a,b", "FALSE", "APPEND"},
                      {"FALSE", "3", "K", "N", "a,b", "APPEND"},
                      512},
        RecordingCase{"WriteRegistryInteger",
                      {"Write Registry", "1", "2", "K", "N", "5", "false", "-1"},
                      {"FALSE", "2", "K", "N", "5", "INTEGER"},
                      512},
        RecordingCase{"InstallFiles",
                      {"Install Files", "p1", "p2", "$APP$\\\\bin", "TRUE", "FALSE", "FALSE", "TRUE", "p8", "FALSE",
                       "TRUE", "FALSE", "TRUE"},
                      {kHeader, kApp + "\\bin", "TRUE", "FALSE", "FALSE", "TRUE", "FALSE", "TRUE", "FALSE", "TRUE"},
                      0},
        RecordingCase{"CreateFolder", {"Create Folder", "$APP$\\\\data"}, {kApp + "\\data"}, 1024},
        RecordingCase{"InstallAssembly", {"Install Assembly", "p1", "TRUE", "$APP$"}, {kHeader, kApp, "TRUE"}, 0},
        RecordingCase{"InstallServiceLocalisedInOrderAndTildes",
                      {"Install Service", "p1", "$APP$", "p3", "Svc", "Display", "Desc", "0", "FALSE", "p9", "a~b~+g",
                       "2", "1", "$CO$", "pw", "-x $CO$"},
                      {kHeader, "[Svc#1]", "[Display#2]", "[Desc#3]", "[p9#4]", "[a$NULL$b$NULL$+g#5]", kApp, "0",
                       "FALSE", "2", "1", "Orbelle", "pw", "-x Orbelle"},
                      0},
        RecordingCase{"ControlService",
                      {"Control Service", "Svc", "$APP$\\\\x", "1", "TRUE"},
                      {"[Svc#1]", kApp + "\\x", "1", "TRUE"},
                      2097152},
        RecordingCase{"DeleteFiles", {"Delete Files", "$APP$", "*.tmp"}, {kApp, "*.tmp"}, 102400},
        RecordingCase{"SetEnvironment",
                      {"Set Environment", "PATH", ";$APP$", "0", "1", "TRUE", "FALSE"},
                      {"PATH", ";" + kApp, "0", "1", "TRUE", "FALSE"},
                      1024},
        RecordingCase{"EditIniFileGetsItsBackslash",
                      {"Edit INI File", "$APP$", "app.ini", "0", "Main", "Key", "$CO$"},
                      {kApp + "\\app.ini", "Main", "Key", "Orbelle", "0"},
                      10240},
        RecordingCase{"EditIniFileKeepsOneBackslashAndCollapses",
                      {"Edit INI File", "C:\\\\Data\\\\Ini\\", "x.ini", "3", "S", "K", "V"},
                      {"C:\\Data\\Ini\\x.ini", "S", "K", "V", "3"},
                      10240},
        RecordingCase{"CreateOdbcDsnBracketForm",
                      {"Create ODBC DSN", "Dsn", "Driver $CO$", "TRUE", "DB=[APP];UID=[CO]"},
                      {"Dsn", "Driver Orbelle", "TRUE", "DB=" + kApp + ";UID=Orbelle"},
                      5120},
        RecordingCase{"CopyMoveLocalFilesWeighsTheMatchingFiles",
                      {"Copy/Move Local Files", "$APP$\\\\src", "*.dat", "C:\\Dest", "new.dat", "TRUE", "x|TRUE"},
                      {kApp + "\\src", "*.dat", "C:\\Dest", "TRUE", "TRUE", "new.dat"},
                      123},
        RecordingCase{"CopyMoveLocalFilesWithoutRecurseFlag",
                      {"Copy/Move Local Files", "C:\\Src", "*", "C:\\Dest", "", "FALSE", "TRUE"},
                      {"C:\\Src", "*", "C:\\Dest", "FALSE", "FALSE", ""},
                      7},
        RecordingCase{"CreateShortcutDropsPinRequests",
                      {"Create Shortcut", "$APP$\\\\app.exe|TRUE", "Name", "$STARTMENU$|PIN", "Desc", "-a", "$APP$|x",
                       "$APP$\\\\i.ico|y", "3|TRUE", "2|z"},
                      {"[Name#1]", "[Desc#2]", "C:\\Menu", kApp + "\\app.exe", "-a", kApp, kApp + "\\i.ico", "3", "2"},
                      10240},
        RecordingCase{"CreateFileType",
                      {"Create File Type", "App.Doc", "$APP$\\\\app.exe", "Document", "$APP$\\\\doc.ico", "1",
                       ".doc,.dot", "open,\"\"\"%1\"\"\""},
                      {"[App.Doc#1]", kApp + "\\app.exe", "[Document#2]", kApp + "\\doc.ico", "1", ".doc,.dot",
                       "open,\"\"\"%1\"\"\""},
                      5120},
        RecordingCase{"InstallOdbcDriver",
                      {"Install ODBC Driver", "Drv $CO$", "p2", "p3", "$APP$", "p5", "Path=[APP]"},
                      {kHeader, "Drv Orbelle", kApp, "Path=" + kApp},
                      0},
        RecordingCase{"AdvertisedShortcutRecordsNothing", {"Advertised Shortcut", "x", "y", "z"}, {}, 0}),
    [](const ::testing::TestParamInfo<RecordingCase>& info) { return std::string(info.param.label); });

// Each Copy/Move Local Files lists its source in the bitness set by the Set 64 Bit Mode before it.
// That Set 64 Bit Mode is not recorded itself.
TEST_F(Recording, CopyMoveLocalFilesListsInTheRecordsBitnessMode) {
  auto& commands = StartParts({{"Set 64 Bit Mode", "FALSE", "FALSE", "TRUE"},
                               {"Copy/Move Local Files", "C:\\Src", "*.dat", "C:\\D", "", "TRUE", "x|TRUE"},
                               {"Set 64 Bit Mode", "TRUE", "FALSE", "FALSE"},
                               {"Copy/Move Local Files", "C:\\Src", "*.dat", "C:\\D", "", "TRUE", "x|"}});
  commands.StepAll();
  // "x|TRUE" lists recursively and "x|" lists flat. A third Set 64 Bit Mode parameter of TRUE
  // gives x64, and TRUE,FALSE,FALSE gives Win32.
  EXPECT_EQ(machine->listings, (std::vector<std::string>{"C:\\Src *.dat recurse x64", "C:\\Src *.dat flat Win32"}));
  // The recursive listing weighs a.dat 7 + b\c.dat 20 = 27. The flat one sees only a.dat, which is
  // 7.
  EXPECT_EQ(State().deferredWeightTotal, 27u + 7u);
}

// The copy reports every byte it writes; a deferred apply's maximum must hold them, or the bar is
// full at the first file.
TEST_F(Recording, InstallFilesWeighsItsGroupsSourcesInTheDataFolder) {
  auto& commands = StartParts({{"Install Files", "a", "b", "$APP$\\\\bin"}}, {kHeader, "0"});
  State().dataFolder = "C:\\media\\data";
  // The table is read in pairs. A header followed by NEWHEADER opens a group, and each following
  // pair is a file and its subfolder. The group of kHeader holds one.dat, sub\two.dat and
  // missing.dat.
  State().nativeFileTable = {"OTHER",    "NEWHEADER", "x.dat", "",      kHeader,      "NEWHEADER",
                             "one.dat",  "",          "sub\\two.dat", "sub", "missing.dat", "",
                             "NEXT",     "NEWHEADER", "y.dat",          ""};
  machine->AddFile("C:\\media\\data\\x.dat", std::string(5000, 'x'));
  machine->AddFile("C:\\media\\data\\one.dat", std::string(300, '1'));
  machine->AddFile("C:\\media\\data\\sub\\two.dat", std::string(45, '2'));
  machine->AddFile("C:\\media\\data\\y.dat", std::string(7000, 'y'));
  commands.Step(0);
  // 300 + 45 = 345. missing.dat adds nothing because it does not exist. x.dat and y.dat belong to
  // other headers.
  EXPECT_EQ(State().deferredWeightTotal, 345u);
}

// Part of the value: "4" is decided when the command is recorded, not when it is applied.
TEST_F(Recording, RootCodeFourIsFixedAtRecording) {
  auto& commands = Start({"Write Registry|0|4|K|N|D|TRUE|FALSE", "Write Registry|0|4|K|N|D|TRUE|FALSE"});
  commands.Step(0);
  // ALLUSERS changes between the two recordings, and "true" counts whatever its case.
  store.Set("ALLUSERS", "true");
  commands.Step(1);
  ASSERT_EQ(State().changeSet.size(), 2u);
  // Value 1 is the resolved root. The first record keeps "1" although ALLUSERS was true by the
  // time the second command ran.
  EXPECT_EQ(script::ParseCommaText(State().changeSet[0].values)[1], "1");
  EXPECT_EQ(script::ParseCommaText(State().changeSet[1].values)[1], "2");
}

TEST_F(Recording, RecordsKeepNumberBitnessAndOrderAndAddUp) {
  auto& commands = Start({"Write Registry|0|1|K|N|D|TRUE|FALSE", "Set 64 Bit Mode|FALSE|FALSE|TRUE",
                          "Create Folder|C:\\x", "Set 64 Bit Mode|TRUE|FALSE|FALSE", "Delete Files|C:\\x|*.tmp"});
  commands.StepAll();
  std::vector<std::string> fields;
  // Each record is flattened to name|number|bitness so that order, position and bitness are
  // compared in one check.
  for (const ChangeRecord& r : State().changeSet) fields.push_back(r.name + "|" + r.number + "|" + r.bitness);
  EXPECT_EQ(fields,
            (std::vector<std::string>{"Write Registry|1|Win32", "Create Folder|3|x64", "Delete Files|5|Win32"}));
  EXPECT_EQ(State().deferredWeightTotal, 512u + 1024u + 102400u);
}

TEST_F(Recording, HeaderIsTheLineBeforeTheCommandsIndex) {
  // The header list is header, index pairs: 11111111 belongs to command 0 and 22222222 to command
  // 1.
  auto& commands = Start({"Create Folder|C:\\x", "Install Files|a|b|C:\\App"}, {"11111111", "0", "22222222", "1"});
  commands.StepAll();
  ASSERT_EQ(State().changeSet.size(), 2u);
  EXPECT_EQ(script::ParseCommaText(State().changeSet[1].values)[0], "22222222");
}

TEST_F(Recording, HeaderCommandWithoutHeaderIsAScriptError) {
  for (const char* name : {"Install Files", "Install Assembly", "Install Service", "Install ODBC Driver"}) {
    // The only header names index 1, so the command at index 0 has none.
    auto& commands = Start({std::string(name) + "|a|b|C:\\App"}, {"11111111", "1"});
    try {
      commands.Step(0);
      ADD_FAILURE() << name << " recorded without a header";
    } catch (const script::ScriptError& error) {
      EXPECT_STREQ(error.what(), "Unable to obtain command headers. Please rebuild your project.") << name;
    }
    // The error comes before recording, so a failed command leaves no partial record.
    EXPECT_TRUE(State().changeSet.empty()) << name;
  }
}

TEST_F(Recording, NothingHappensOutsideNativeMode) {
  // With the native engine off, nothing is recorded or applied, and Apply Changes does not set its
  // result variable R.
  store.Set("NATIVE_ENGINE", "FALSE");
  auto& commands = Start({"Create Folder|C:\\x", "Install Files|a|b|C:\\App", "Apply Changes||R|TRUE|FALSE"});
  commands.StepAll();
  EXPECT_TRUE(State().changeSet.empty());
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(store.Exists("R"));
}

TEST(EngineSwitches, ReadTheirVariablesIgnoringCase) {
  script::TVariableManager store;
  // With none of the variables set, native and deferred mode are off and rollback is on.
  EXPECT_FALSE(NativeMode(store));
  EXPECT_FALSE(DeferredMode(store));
  EXPECT_TRUE(RollbackEnabled(store));
  store.Set("NATIVE_ENGINE", "tRuE");
  store.Set("DELAYUNTIL_APPLYCHANGES", "-1");
  store.Set("NATIVE_ROLLBACK", "false");
  EXPECT_TRUE(NativeMode(store));
  EXPECT_FALSE(DeferredMode(store)) << "only the text TRUE switches deferred mode on";
  EXPECT_FALSE(RollbackEnabled(store));
  // Only the text false turns rollback off; "0" leaves it on.
  store.Set("NATIVE_ROLLBACK", "0");
  EXPECT_TRUE(RollbackEnabled(store));
}

}  // namespace
}  // namespace vantrel::native::testing
