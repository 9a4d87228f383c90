// The text command handlers in a script run, with the fake host and an in-memory system.

#include "vantrel/script/commands/text_commands.h"

#include <gtest/gtest.h>

#include "fake_text_system.h"
#include "text_command_runner.h"
#include "vantrel/script/mscriptexec.h"
#include "vantrel/script/script_error.h"

namespace vantrel::script::testing {
namespace {

// Each test gets a fresh store, host and system. Run builds a new TextCommandRun for each call, so
// an open text file ends with that call, while variables and fake files carry over to the next
// one.
class TextCommandsTest : public ::testing::Test {
 protected:
  TextCommandsTest() {
    // CreateTemporaryFile only succeeds for a folder listed in the fake, so the environment and
    // the fake must agree. One test breaks this pair to force a failure.
    environment.tempFolder = "C:\\temp\\";
    system->folders.insert("C:\\temp\\");
  }

  // Runs the commands in one script run and ends it.
  void Run(const std::vector<std::string>& commands) {
    TextCommandRun run(commands, store, host, system, environment, hooks);
    // The mode is set before any step runs. The default, Win32, is the mode in which no
    // redirection scope is expected.
    run.Run().SetBitnessMode(bitness);
    run.StepAll();
  }

  std::string Get(std::string_view name) const { return store.Get(name); }

  TVariableManager store;
  FakeRunHost host;
  std::shared_ptr<FakeTextSystem> system = std::make_shared<FakeTextSystem>();
  RunEnvironment environment;
  RunHooks hooks;
  std::string bitness = "Win32";
};

TEST_F(TextCommandsTest, ParseStringStoresOnlyTheNamedPartsAndCollapsesBackslashes) {
  store.Set("SOURCE", "C:\\\\dir\\\\file.txt");
  // The first command expands SOURCE and collapses the doubled backslashes, then mode 1 splits at
  // the last "\": "C:\dir" and "file.txt". The second command has an empty left name, so only its
  // right part is stored.
  Run({"Parse String|$SOURCE$|\\|$LEFT$|RIGHT|1|FALSE|FALSE", "Parse String|a=b|=||ONLYRIGHT|0|FALSE|FALSE"});
  EXPECT_EQ(Get("LEFT"), "C:\\dir");
  EXPECT_EQ(Get("RIGHT"), "file.txt");
  EXPECT_EQ(Get("ONLYRIGHT"), "b");
  EXPECT_EQ(store.Count(), 4u);  // SOURCE, LEFT, RIGHT, ONLYRIGHT: no variable for the empty name
}

TEST_F(TextCommandsTest, ParseStringIgnoresCaseThroughTheSystemsMappingAndTrims) {
  // Latin-1 text, as the system code page would hold it.
  Run({"Parse String|  \xC4rger SEP Rest  |sep|L|R|0|TRUE|TRUE",
       "Parse String|x\xC4y|\xE4|L2|R2|0|FALSE|-1",
       "Parse String|  a SEP b  |sep|L3|R3|0|FALSE|FALSE"});
  EXPECT_EQ(Get("L"), "\xC4rger");
  EXPECT_EQ(Get("R"), "Rest");
  EXPECT_EQ(Get("L2"), "x");
  EXPECT_EQ(Get("R2"), "y");
  EXPECT_EQ(Get("L3"), "  a SEP b  ");  // case matters without the flag
  EXPECT_EQ(Get("R3"), "");
}

TEST_F(TextCommandsTest, ParseStringCountsComeFromThePatternParameter) {
  store.Set("N", "3");
  // Modes 2 and 3 read the pattern as a count after expansion. With 3, mode 2 gives "abc" and
  // "def". With 2, mode 3 gives "abcd" and "ef".
  Run({"Parse String|abcdef|$N$|L|R|2|FALSE|FALSE", "Parse String|abcdef|2|L3|R3|3|FALSE|FALSE"});
  EXPECT_EQ(Get("L"), "abc");
  EXPECT_EQ(Get("R"), "def");
  EXPECT_EQ(Get("L3"), "abcd");
  EXPECT_EQ(Get("R3"), "ef");
}

TEST_F(TextCommandsTest, NonNumericCountsAndPartsAreConversionErrors) {
  for (const std::string command :
       {"Parse String|abc|two|L|R|2|FALSE|FALSE", "Parse String|abc|x|L|R|3|FALSE|FALSE", "Extract Path|P|last"}) {
    try {
      // Each command runs alone, so one throw cannot keep the others from being tried. "last"
      // fails because the part must be an integer.
      Run({command});
      ADD_FAILURE() << command << " did not fail";
    } catch (const ScriptError& error) {
      EXPECT_NE(std::string(error.what()).find("is not a valid integer value"), std::string::npos) << error.what();
    }
  }
  // Mode 0 and 1 never read the pattern as a number.
  Run({"Parse String|a2b|2|L|R|0|FALSE|FALSE"});
  // Here "2" is plain text to split at, so "a2b" gives "a" and "b".
  EXPECT_EQ(Get("L"), "a");
}

// The mode is no conversion: an empty or non-numeric one is the default, mode 0 (split at the
// first occurrence), and a number outside 0 to 3 splits nowhere.
TEST_F(TextCommandsTest, ParseStringModeThatIsNoNumberIsModeZero) {
  struct Case {
    const char* mode;
    const char* left;
    const char* right;
  };
  const Case cases[] = {
      {"0", "a", "b-c"}, {"", "a", "b-c"}, {"first", "a", "b-c"}, {"1x", "a", "b-c"},
      {"1", "a-b", "c"}, {"4", "", ""},     {"-1", "", ""},
  };
  for (const auto& c : cases) {
    store.Set("MODE", c.mode);
    // L and R are overwritten on each pass, so every expectation sees only its own case.
    Run({"Parse String|a-b-c|-|L|R|$MODE$|FALSE|FALSE"});
    EXPECT_EQ(Get("L"), c.left) << "mode '" << c.mode << "'";
    EXPECT_EQ(Get("R"), c.right) << "mode '" << c.mode << "'";
  }
}

TEST_F(TextCommandsTest, ReplaceStringKeepsLineBreaksAsMarkersAndStoresUnderTheUpperCaseName) {
  store.Set("text", "one\r\ntwo\r\nTwo");
  store.Set("WHAT", "two");
  // With both flags TRUE, "Two" matches "two" too, and the CR LF pairs become $NEWLINE$ markers.
  // The result goes to the existing variable, found whatever its case.
  Run({"Replace String|$text$|$WHAT$|2|TRUE|TRUE"});
  EXPECT_EQ(Get("TEXT"), "one$NEWLINE$2$NEWLINE$2");
  std::vector<std::string> dump;
  store.Dump(dump);
  EXPECT_EQ(dump[0], "text");  // an existing variable keeps its spelling

  store.Set("T2", "a-b-A-B");
  store.Set("CRLF", "\r\n");
  // With FALSE the match is case-sensitive, so "A" survives. A missing name such as NEW is created
  // with an empty value.
  Run({"Replace String|T2|a|x|FALSE|FALSE", "Replace String|NEW|x|y|FALSE|FALSE",
       "Replace String|T3|$CRLF$|,|FALSE|TRUE"});
  EXPECT_EQ(Get("T2"), "x-b-A-B");
  EXPECT_EQ(Get("NEW"), "");
  store.Dump(dump);
  EXPECT_NE(std::find(dump.begin(), dump.end(), "NEW"), dump.end());
}

TEST_F(TextCommandsTest, ReplaceStringTurnsLineBreaksOfTheSearchTextIntoMarkersToo) {
  store.Set("T", "a\r\nb\r\nc");
  store.Set("CRLF", "\r\n");
  // The search text's own CR LF is turned into the marker too, so it still matches the converted
  // text, and each break becomes ",".
  Run({"Replace String|T|$CRLF$|,|FALSE|TRUE"});
  EXPECT_EQ(Get("T"), "a,b,c");
}

TEST_F(TextCommandsTest, ConvertCaseMapsThePathCleanedValue) {
  store.Set("A", "c:\\\\program files\\\\\xE4pp");
  store.Set("B", "$A$");
  // B holds "$A$", which expands to A's value already upper-cased by the first command. The lower
  // case in B's result therefore comes from the mapping, through the same collapsed backslashes.
  Run({"Convert Case|A|TRUE", "Convert Case|$B$|FALSE", "Convert Case|MISSING|TRUE"});
  EXPECT_EQ(Get("A"), "C:\\PROGRAM FILES\\\xC4PP");
  EXPECT_EQ(Get("B"), "c:\\program files\\\xE4pp");
  EXPECT_EQ(Get("MISSING"), "");
}

TEST_F(TextCommandsTest, ExtractPathStoresThePartOrTheValueItself) {
  store.Set("P", "C:\\\\apps\\\\tool.exe");
  store.Set("Q", "C:\\apps\\tool.exe");
  store.Set("R", "C:\\apps\\readme");
  // Part 9 leaves Q as it was. Part 2 of a name without a dot is stored as an empty value, not the
  // value itself.
  Run({"Extract Path|P|1", "Extract Path|$Q$|9", "Extract Path|R|2"});
  EXPECT_EQ(Get("P"), "tool");
  EXPECT_EQ(Get("Q"), "C:\\apps\\tool.exe");
  EXPECT_EQ(Get("R"), "");
}

TEST_F(TextCommandsTest, LocalizationVariableStoresTheExpandedTextWithoutALanguage) {
  store.Set("PRODUCT", "Demo");
  bool asked = false;
  hooks.translateCommandText = [&](std::string_view, std::string_view, std::size_t) {
    asked = true;
    return std::string("never");
  };
  // No language is set, so the hook is never asked and the text is only expanded.
  Run({"Localization Variable|$GREETING$|Welcome to $PRODUCT$"});
  EXPECT_EQ(Get("GREETING"), "Welcome to Demo");
  EXPECT_FALSE(asked);
}

TEST_F(TextCommandsTest, LocalizationVariableLooksUpItsTextByTheVariablesKey) {
  store.Set("PRODUCT", "Demo");
  std::string key;
  std::size_t position = 0;
  hooks.translateCommandText = [&](std::string_view text, std::string_view k, std::size_t p) {
    key = std::string(k);
    position = p;
    EXPECT_EQ(text, "Welcome to $PRODUCT$");
    return std::string("Willkommen bei $PRODUCT$");
  };
  // The run is built by hand so that a language can be set before stepping. The hook gets the text
  // unexpanded, and its answer is expanded afterwards.
  TextCommandRun run({"Localization Variable|$Greeting$|Welcome to $PRODUCT$"}, store, host, system, environment, hooks);
  run.Run().SetLanguage("German");
  run.StepAll();
  EXPECT_EQ(Get("GREETING"), "Willkommen bei Demo");
  // The key keeps the reference exactly as written in the command, not upper-cased.
  EXPECT_EQ(key, "DOVUZAVO$Greeting$DOVUZAVO");
  EXPECT_EQ(position, 1u);
}

TEST_F(TextCommandsTest, ReadFromTextFileReadsLineByLineAndReportsTheEnd) {
  system->files["C:\\data\\list.txt"] = "first\r\nsecond\nlast";  // no final line break
  // A chunk of 3 makes lines cross read boundaries, and a bare "\n" also ends a line. The second
  // name differs in case yet continues the same open file.
  Run({"Read from Text File|C:\\\\data\\\\list.txt|L1|EOF1", "Read from Text File|C:\\data\\LIST.TXT|L2|EOF2",
       "Read from Text File|C:\\data\\list.txt|L3|EOF3", "Read from Text File|C:\\data\\list.txt|L4|EOF4"});
  EXPECT_EQ(Get("L1"), "first");
  EXPECT_EQ(Get("EOF1"), "FALSE");
  EXPECT_EQ(Get("L2"), "second");  // the name compares without case
  EXPECT_EQ(Get("EOF2"), "FALSE");
  EXPECT_EQ(Get("L3"), "last");
  EXPECT_EQ(Get("EOF3"), "TRUE");
  // The end closed the file: the next read starts again.
  EXPECT_EQ(Get("L4"), "first");
  EXPECT_EQ(Get("EOF4"), "FALSE");
}

TEST_F(TextCommandsTest, ReadingAnotherFileRestartsTheFirstFromItsStart) {
  system->files["A"] = "a1\r\na2\r\na3\r\n";
  system->files["B"] = "b1\r\nb2\r\n";
  // Only one file stays open: reading B closes A, so A starts over. The empty end-of-file name
  // just stores no flag.
  Run({"Read from Text File|A|X1|", "Read from Text File|A|X2|", "Read from Text File|B|Y1|",
       "Read from Text File|A|X3|E"});
  EXPECT_EQ(Get("X1"), "a1");
  EXPECT_EQ(Get("X2"), "a2");
  EXPECT_EQ(Get("Y1"), "b1");
  EXPECT_EQ(Get("X3"), "a1");
  EXPECT_EQ(Get("E"), "FALSE");
  EXPECT_EQ(*system->openFiles, 0);
}

TEST_F(TextCommandsTest, ReadAllJoinsTheRemainingLinesWithNewlineMarkers) {
  system->files["C:\\f.txt"] = "one\r\ntwo\r\n\r\nfour\r\n";
  // The "#READALL\" prefix reads from the current position to the end, keeping the empty line as
  // an empty item and adding no marker after the final break. The second read reached the end and
  // closed the file, so the third starts at "one".
  Run({"Read from Text File|C:\\f.txt|FIRST|E1", "Read from Text File|#READALL\\C:\\f.txt|REST|E2",
       "Read from Text File|#READALL\\C:\\f.txt|ALL|E3"});
  EXPECT_EQ(Get("FIRST"), "one");
  EXPECT_EQ(Get("REST"), "two$NEWLINE$$NEWLINE$four");
  EXPECT_EQ(Get("E2"), "TRUE");
  EXPECT_EQ(Get("ALL"), "one$NEWLINE$two$NEWLINE$$NEWLINE$four");
  EXPECT_EQ(Get("E3"), "TRUE");
}

TEST_F(TextCommandsTest, AMissingOrEmptyFileIsAtItsEndAndStoresNoLine) {
  system->files["empty.txt"] = "";
  store.Set("KEEP", "old");
  // A missing file still creates the line variable empty. An empty file leaves an existing
  // variable untouched. An empty path is treated as the end.
  Run({"Read from Text File|missing.txt|LINE|E1", "Read from Text File|empty.txt|KEEP|E2",
       "Read from Text File||LINE2|E3"});
  EXPECT_TRUE(store.Exists("LINE"));
  EXPECT_EQ(Get("LINE"), "");
  EXPECT_EQ(Get("E1"), "TRUE");
  EXPECT_EQ(Get("KEEP"), "old");
  EXPECT_EQ(Get("E2"), "TRUE");
  EXPECT_EQ(Get("E3"), "TRUE");
  EXPECT_EQ(*system->openFiles, 0);
}

TEST_F(TextCommandsTest, TheOpenFileIsClosedWhenTheRunEnds) {
  system->files["log.txt"] = "1\r\n2\r\n";
  {
    // After one read the file still has a line left, so it stays open until the run is destroyed.
    TextCommandRun run({"Read from Text File|log.txt|L|E"}, store, host, system);
    run.StepAll();
    EXPECT_EQ(*system->openFiles, 1);
  }
  EXPECT_EQ(*system->openFiles, 0);
}

TEST_F(TextCommandsTest, TheInterpretersExitProcessingClosesTheOpenFile) {
  system->files["log.txt"] = "1\r\n2\r\n";
  CompiledScript script = MakeScript({"Read from Text File|log.txt|L|E"});
  CommandTable table;
  RegisterTextCommands(table, system);
  int openAtExit = -1;
  RunHooks runHooks;
  runHooks.freeDialogs = [&](ScriptRun&) { openAtExit = *system->openFiles; };
  host.AddFolder("C:\\media\\");
  environment.launcherFolder = "C:\\media\\";
  // This goes through the whole interpreter. freeDialogs runs during exit processing, and by then
  // the file is already closed.
  const RunOutcome outcome = RunScript(script, store, host, table, environment, runHooks);
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  EXPECT_EQ(Get("L"), "1");
  EXPECT_EQ(openAtExit, 0);
}

TEST_F(TextCommandsTest, WriteToTextFileAppendsOrInsertsAtTop) {
  system->files["C:\\out.txt"] = "a\r\nb";
  // "a\r\nb" lacks a final break, so one is added before "c". TRUE puts the line before all
  // others, and new files get the same single line either way.
  Run({"Write to Text File|C:\\\\out.txt|c|FALSE", "Write to Text File|C:\\out.txt|top $V$|TRUE",
       "Write to Text File|C:\\new.txt|only|FALSE", "Write to Text File|C:\\new2.txt|only|TRUE"});
  EXPECT_EQ(system->files["C:\\out.txt"], "top $V$\r\na\r\nb\r\nc\r\n");
  EXPECT_EQ(system->files["C:\\new.txt"], "only\r\n");
  EXPECT_EQ(system->files["C:\\new2.txt"], "only\r\n");
}

TEST_F(TextCommandsTest, WritingTheFileBeingReadClosesItSoReadingStartsAgain) {
  system->files["C:\\f.txt"] = "1\r\n2\r\n3\r\n";
  Run({"Read from Text File|C:\\f.txt|A|", "Write to Text File|C:\\f.txt|0|TRUE", "Read from Text File|C:\\f.txt|B|",
       "Read from Text File|C:\\f.txt|C|", "Write to Text File|C:\\other.txt|x|FALSE",
       "Read from Text File|C:\\f.txt|D|", "Write to Text File|c:\\F.TXT|x|FALSE", "Read from Text File|C:\\f.txt|E|"});
  EXPECT_EQ(Get("A"), "1");
  EXPECT_EQ(Get("B"), "0");
  EXPECT_EQ(Get("C"), "1");
  EXPECT_EQ(Get("D"), "2");  // writing another file leaves the open one alone
  EXPECT_EQ(Get("E"), "0");  // the open file's name compares without case
}

TEST_F(TextCommandsTest, AFileThatCannotBeReadOrWrittenIsLeftAsItIsAndTheScriptGoesOn) {
  system->files["C:\\locked.txt"] = "keep\r\n";
  system->unreadable.insert("C:\\locked.txt");
  system->files["C:\\ro.txt"] = "keep\r\n";
  system->unwritable.insert("C:\\ro.txt");
  // Inserting at the top must read the locked file first, and the read-only file throws on both
  // paths. Run returning at all shows that the commands swallow these failures.
  Run({"Write to Text File|C:\\locked.txt|new|TRUE", "Write to Text File|C:\\ro.txt|new|FALSE",
       "Write to Text File|C:\\ro.txt|new|TRUE"});
  EXPECT_EQ(system->files["C:\\locked.txt"], "keep\r\n");
  EXPECT_EQ(system->files["C:\\ro.txt"], "keep\r\n");
}

TEST_F(TextCommandsTest, GetIniFileSettingsNeedsASectionAndAKey) {
  system->profile[{"C:\\app.ini", "Main", "Path"}] = "C:\\App";
  system->profile[{"C:\\app.ini", "Main", ""}] = "never";
  store.Set("KEY", "Path");
  // An empty key stores an empty value even though the fake holds an entry under "", so the lookup
  // is never made for it.
  Run({"Get INI File Settings|V1|C:\\\\app.ini|Main|$KEY$", "Get INI File Settings|V2|C:\\app.ini|Main|",
       "Get INI File Settings|V3|C:\\app.ini|Main|Other"});
  EXPECT_EQ(Get("V1"), "C:\\App");
  EXPECT_TRUE(store.Exists("V2"));
  EXPECT_EQ(Get("V2"), "");
  EXPECT_EQ(Get("V3"), "");
}

TEST_F(TextCommandsTest, GetEnvironmentExpandsANameOrListsTheWholeBlock) {
  system->environment = {"=C:=C:\\", "PATH=C:\\bin", "HOME=C:\\users\\me"};
  store.Set("WHICH", "PATH");
  // An empty name lists every entry, "=C:" included, joined with markers. An unknown name keeps
  // the fake's "%NAME%" answer.
  Run({"Get Environment|$WHICH$|V1", "Get Environment|UNDEFINED_NAME|V2", "Get Environment||V3"});
  EXPECT_EQ(Get("V1"), "C:\\bin");
  EXPECT_EQ(Get("V2"), "%UNDEFINED_NAME%");
  EXPECT_EQ(Get("V3"), "=C:=C:\\$NEWLINE$PATH=C:\\bin$NEWLINE$HOME=C:\\users\\me");
}

// The program files folders and the processor architecture differ between 32-bit and 64-bit
// programs: the system answers for the script's mode, in both forms.
TEST_F(TextCommandsTest, GetEnvironmentAsksInTheScriptsBitnessMode) {
  Run({"Get Environment|ProgramFiles|V1", "Get Environment||V2"});
  bitness = "x64";
  Run({"Get Environment|ProgramFiles|V1", "Get Environment||V2"});
  // Each run makes one lookup and one listing, and every call records the run's mode.
  EXPECT_EQ(system->environmentModes, (std::vector<std::string>{"Win32", "Win32", "x64", "x64"}));
}

TEST_F(TextCommandsTest, DoesFileFolderExistTellsFilesFromFolders) {
  system->files["C:\\app\\a.txt"] = "";
  system->folders.insert("C:\\app");
  // TRUE asks for a file and FALSE for a folder, so the same path answers differently. An empty
  // path is FALSE.
  Run({"Does File/Folder Exist|F1|C:\\\\app\\\\a.txt|TRUE", "Does File/Folder Exist|F2|C:\\app\\a.txt|FALSE",
       "Does File/Folder Exist|D1|C:\\app|FALSE", "Does File/Folder Exist|D2|C:\\app|TRUE",
       "Does File/Folder Exist|N|C:\\nothing|TRUE", "Does File/Folder Exist|E||FALSE"});
  EXPECT_EQ(Get("F1"), "TRUE");
  EXPECT_EQ(Get("F2"), "FALSE");
  EXPECT_EQ(Get("D1"), "TRUE");
  EXPECT_EQ(Get("D2"), "FALSE");
  EXPECT_EQ(Get("N"), "FALSE");
  EXPECT_EQ(Get("E"), "FALSE");
}

TEST_F(TextCommandsTest, ConvertPathStoresTheFormOfAnExistingPathOrNothing) {
  system->folders.insert("C:\\Program Files");
  store.Set("A", "C:\\\\Program Files");
  store.Set("B", "C:\\Program Files");
  store.Set("C", "C:\\missing");
  // A is named without dollars and has its backslashes collapsed. TRUE gives the short form and
  // FALSE the long one. A missing path gets nullopt and is stored empty.
  Run({"Convert Path|A|TRUE", "Convert Path|$B$|FALSE", "Convert Path|C|TRUE"});
  EXPECT_EQ(Get("A"), "SHORT:C:\\Program Files");
  EXPECT_EQ(Get("B"), "LONG:C:\\Program Files");
  EXPECT_EQ(Get("C"), "");
}

TEST_F(TextCommandsTest, GetTemporaryFileCreatesItInTheTemporaryFolder) {
  // The number comes from the fake's counter, and "$T2$" stores under T2.
  Run({"Get Temporary File|T1", "Get Temporary File|$T2$"});
  EXPECT_EQ(Get("T1"), "C:\\temp\\oru1.tmp");
  EXPECT_EQ(Get("T2"), "C:\\temp\\oru2.tmp");
  EXPECT_EQ(system->tempFolderSeen, "C:\\temp\\");
  environment.tempFolder = "C:\\gone\\";
  Run({"Get Temporary File|T1"});
  EXPECT_EQ(Get("T1"), "");
}

TEST_F(TextCommandsTest, FileSystemCommandsSuspendRedirectionOutsideWin32Mode) {
  system->files["f"] = "x";
  const std::vector<std::string> commands = {
      "Convert Path|A|TRUE",         "Get Temporary File|B",         "Read from Text File|f|C|",
      "Write to Text File|g|x|FALSE", "Get INI File Settings|D|i|s|k", "Get Environment|PATH|E",
      "Does File/Folder Exist|F|f|TRUE"};
  system->redirection = &host.redirectionScopes;
  Run(commands);
  // The check uses at least, not equal, because a command may reach the system more than once.
  EXPECT_GE(system->systemCalls, static_cast<int>(commands.size()));
  EXPECT_EQ(system->callsWithRedirectionOff, 0);

  bitness = "x64";
  // callsWithRedirectionOff is not reset, which is fine because the Win32 run left it at 0. In
  // x64, every call must then fall inside a scope, and the counter back at 0 shows the scopes were
  // balanced.
  system->systemCalls = 0;
  Run(commands);
  EXPECT_GE(system->systemCalls, static_cast<int>(commands.size()));
  EXPECT_EQ(system->callsWithRedirectionOff, system->systemCalls);
  EXPECT_EQ(host.redirectionScopes.load(), 0);
}

}  // namespace
}  // namespace vantrel::script::testing
