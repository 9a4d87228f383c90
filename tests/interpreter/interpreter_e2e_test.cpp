// setup.exe runs scripts end to end: flow control, exit codes, overrides, rejected scripts, and
// the run-time error message box.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/e2e_scripts.h"
#include "e2e/setup_driver.h"

namespace vantrel::e2e {
namespace {

using ::testing::ElementsAre;

// Every flow-control command once; the plug-in writes the variables out before the exit code is
// set from them.
constexpr const char* kFlowScript = R"(title: Flow Control
plugin-names:
| Test Plug-In

command: Set Variable
| TRACE
|
command: Comment
| While with Continue, Else If with Break
command: Set Variable
| I
| 0
command: While
| I
| 2
| 4
| TRUE
  command: Mathematics
  | $I$
  | 1
  | 0
  | I
  command: If
  | I
  | 0
  | 2
    command: Continue
  command: Else If
  | I
  | 0
  | 4
    command: Break
  command: Else
    command: Set Variable
    | TRACE
    | $TRACE$w$I$
  command: End
command: Wend
command: Set Variable
| N
| 0
command: Repeat
  command: Mathematics
  | $N$
  | 1
  | 0
  | N
  command: Set Variable
  | TRACE
  | $TRACE$r$N$
command: Until
| N
| 2
| 2
command: For Each
| ITEM
| ;
| a;;b;c
  command: If
  | ITEM
  | 0
  | c
    command: Break
  command: End
  command: Set Variable
  | TRACE
  | $TRACE$f$ITEM$
command: Next
command: For Each
| OTHER
| ,
| x,y
  command: Set Variable
  | TRACE
  | $TRACE$g$OTHER$
command: Next
command: GoTo Label
| SKIP
command: Set Variable
| TRACE
| $TRACE$never
command: Label
| skip
command: Wizard Loop
  command: Comment
  | no dialogs
command: End
command: Code Folding Region
| x
command: Ignore
| Set Variable
command: Set Variable
disabled
| TRACE
| disabled
command: Test Plug-In
| set PLUGIN=ran; dump DUMPFILE
| vantrel_test_plugin.dll
command: Mathematics
| $I$
| 10
| 2
| CODE
command: Terminate with Exit Code
| $CODE$
command: Set Variable
| TRACE
| not reached
)";

// Trace of the script: the While records w1 and w3, passes over I=2 by Continue and leaves by
// Break at I=4. The Repeat records r1 to r3. The first For Each gets a, b and c from a;;b;c and
// breaks at c; the empty item between the two separators gives no pass. The second For Each adds
// gx and gy. GoTo SKIP reaches Label skip, and the disabled Set Variable adds nothing.
TEST(InterpreterEndToEnd, EveryFlowControlCommand) {
  ScratchFolder scratch("flow");
  const fs::path setup = BuildWithPlugin(scratch, kFlowScript);
  const fs::path dump = scratch / "variables.txt";
  const fs::path log = scratch / "log.txt";
  // Apart from the switches, NAME=value arguments become variables. DUMPFILE names the file that
  // the plug-in's dump command writes, and ReadDump reads it back into a map from name to value.
  const RunResult run = RunProgram(setup, {"/s", "/l=" + log.string(), "DUMPFILE=" + dump.string()});
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 40u);
  const auto variables = ReadDump(dump);
  EXPECT_EQ(variables.count("TRACE") ? variables.at("TRACE") : "<missing>", "w1w3r1r2r3fafbgxgy");
  EXPECT_EQ(variables.count("I") ? variables.at("I") : "<missing>", "4");
  EXPECT_EQ(variables.count("N") ? variables.at("N") : "<missing>", "3");
  // For Each loop variables do not outlive their loops.
  EXPECT_EQ(variables.count("ITEM"), 0u);
  EXPECT_EQ(variables.count("OTHER"), 0u);
  const auto lines = ReadDiagnosticLog(log);
  ASSERT_TRUE(lines);
  // The log holds the compile, script and exit tags, among other lines and in any order.
  EXPECT_THAT(*lines, ::testing::IsSupersetOf({"    <CompileScript>", "    </CompileScript>", "    <zeph>",
                                               "    </zeph>", "    <ExitScript>", "    </ExitScript>"}));
  // The log is complete: its last line closes the root tag.
  EXPECT_EQ(lines->back(), "</Vantrel>");
}

// Terminate Install ends the run before the next command, so the exit code 9 never takes effect.
TEST(InterpreterEndToEnd, TerminateInstallKeepsExitCodeZero) {
  ScratchFolder scratch("terminate");
  const fs::path setup = BuildWithPlugin(scratch,
                                         "title: T\ncommand: Terminate Install\n"
                                         "command: Terminate with Exit Code\n| 9\n",
                                         {{"payload/readme.txt", "x"}});
  EXPECT_EQ(RunProgram(setup, {"/s"}).exitCode, 0u);
}

// Overrides are injected last; in a silent run the script cannot change them afterwards.
TEST(InterpreterEndToEnd, OverridesInSilentAndInteractiveRuns) {
  ScratchFolder scratch("overrides");
  const fs::path setup = BuildWithPlugin(scratch, R"(title: Overrides
plugin-names:
| Test Plug-In
command: Set Variable
| SEEN
| $TARGETDIR$
command: Set Variable
| TARGETDIR
| C:\Script
command: Test Plug-In
| dump DUMPFILE
| vantrel_test_plugin.dll
)");
  // The same setup runs once silent and once interactive, and each run dumps to its own file so
  // neither reads the other's dump.
  for (const bool silent : {true, false}) {
    const fs::path dump = scratch / (silent ? "silent.txt" : "interactive.txt");
    // targetdir in lower case still overrides TARGETDIR. Extra=a=b splits at its first equals
    // sign, giving EXTRA with the value a=b.
    std::vector<std::string> arguments = {"targetdir=D:\\App", "DUMPFILE=" + dump.string(), "Extra=a=b"};
    if (silent) arguments.insert(arguments.begin(), "/s");
    const RunResult run = RunProgram(setup, arguments);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0u);
    const auto variables = ReadDump(dump);
    // SEEN copies TARGETDIR before the script's own Set Variable, so both runs see the override at
    // that point.
    EXPECT_EQ(variables.count("SEEN") ? variables.at("SEEN") : "<missing>", "D:\\App") << silent;
    // Afterwards only the silent run keeps D:\App; in the interactive run the script's C:\Script
    // replaces it.
    EXPECT_EQ(variables.count("TARGETDIR") ? variables.at("TARGETDIR") : "<missing>", silent ? "D:\\App" : "C:\\Script");
    EXPECT_EQ(variables.count("EXTRA") ? variables.at("EXTRA") : "<missing>", "a=b");
    // SILENT reflects the /s switch.
    EXPECT_EQ(variables.count("SILENT") ? variables.at("SILENT") : "<missing>", silent ? "TRUE" : "FALSE");
  }
}

// Each script breaks one rule of the compilation pass: the process ends with 314 and nothing
// else, the log stopping at the open compile tag.
TEST(InterpreterEndToEnd, RejectedScriptsEndWith314) {
  // Every case is followed by Terminate with Exit Code 3, so a script that was accepted would end
  // with 3, not 314. Label twice uses L and l, which count as the same label.
  const struct {
    const char* rule;
    const char* commands;
  } cases[] = {
      {"End without If", "command: End\n"},
      {"If without End", "command: Set Variable\n| X\n| 1\ncommand: If\n| X\n| 0\n| 1\n"},
      {"Wend without While", "command: Wend\n"},
      {"While without Wend", "command: Set Variable\n| X\n| 1\ncommand: While\n| X\n| 0\n| 2\n"},
      {"Until without Repeat", "command: Set Variable\n| X\n| 1\ncommand: Until\n| X\n| 0\n| 1\n"},
      {"Repeat without Until", "command: Repeat\n"},
      {"Next without For Each", "command: Next\n"},
      {"For Each without Next", "command: For Each\n| V\n| ,\n| a\n"},
      {"If closed inside While",
       "command: Set Variable\n| X\n| 1\ncommand: While\n| X\n| 0\n| 2\ncommand: If\n| X\n| 0\n| 1\ncommand: Wend\n"
       "command: End\n"},
      {"Break outside loops", "command: Break\n"},
      {"Continue outside loops", "command: Continue\n"},
      {"Label inside If", "command: Set Variable\n| X\n| 1\ncommand: If\n| X\n| 0\n| 1\ncommand: Label\n| L\ncommand: End\n"},
      {"Label twice", "command: Label\n| L\ncommand: Label\n| l\n"},
      {"GoTo unknown label", "command: GoTo Label\n| nowhere\n"},
      {"For Each variable reused",
       "command: For Each\n| V\n| ,\n| a\ncommand: For Each\n| V\n| ,\n| b\ncommand: Next\ncommand: Next\n"},
      {"Set Variable inside Wizard Loop", "command: Wizard Loop\ncommand: Set Variable\n| X\n| 1\ncommand: End\n"},
      {"Undefined variable", "command: If\n| NEVER_SET\n| 0\n| 1\ncommand: End\n"},
  };
  // Each case gets its own scratch folder, project and setup.
  for (const auto& c : cases) {
    ScratchFolder scratch("rejected");
    // The builder would refuse these scripts: built unchecked, as a setup made elsewhere could be.
    const fs::path project = WriteProject(scratch / "project", std::string("title: Rejected\n") + c.commands +
                                                                  "command: Terminate with Exit Code\n| 3\n",
                                          {{"payload/readme.txt", "x"}});
    // With checkScript off, the builder packs the script as written.
    BuildInputs unchecked;
    unchecked.checkScript = false;
    const fs::path setup = BuildSetupFolder(project, scratch / "setup", unchecked);
    const fs::path log = scratch / "log.txt";
    const RunResult run = RunProgram(setup, {"/s", "/l=" + log.string()});
    // 314 rather than 3 shows that no command ran.
    EXPECT_EQ(run.exitCode, 314u) << c.rule;
    const auto lines = ReadDiagnosticLog(log);
    ASSERT_TRUE(lines) << c.rule;
    // The log's last line is the open compile tag: the process ends before that tag is closed.
    EXPECT_EQ(lines->back(), "    <CompileScript>") << c.rule;
  }
}

// With the build constant SINGLEINSTANCE, a marker named by the revision code in the temporary
// folder keeps a second run of the same revision from running its script.
TEST(InterpreterEndToEnd, SingleInstanceMarker) {
  ScratchFolder scratch("single-instance");
  const std::string revision = "{5F1D7C2A-0B3E-4C8D-9A6F-1E2D3C4B5A69}";
  const fs::path setup = BuildWithPlugin(scratch,
                                         "title: Single\nrevision-code: " + revision +
                                             "\nbuild-constants:\n| SINGLEINSTANCE\n| TRUE\n"
                                             "command: Terminate with Exit Code\n| 5\n",
                                         {{"payload/readme.txt", "x"}});
  // The marker is the revision code plus .oru in the system temporary folder. A stale marker left
  // by an earlier test run is removed first, so the first run is not taken for a second instance.
  const fs::path marker = SystemTempFolder() / (revision + ".oru");
  fs::remove(marker);
  EXPECT_EQ(RunProgram(setup, {"/s"}).exitCode, 5u);
  EXPECT_FALSE(fs::exists(marker)) << "released at the end of the run";

  // An empty file at the marker's path stands for another run holding it. The setup then ends with
  // 0 without reaching Terminate with Exit Code 5.
  WriteFileBytes(marker, "");
  EXPECT_EQ(RunProgram(setup, {"/s"}).exitCode, 0u) << "another run holds the marker";
  EXPECT_TRUE(fs::exists(marker)) << "the other run's marker stays";
  fs::remove(marker);
}

// The run-time error message box of an interactive run, as a user sees it.
TEST(InterpreterEndToEnd, RuntimeErrorMessageBox) {
  ScratchFolder scratch("runtime-error");
  const fs::path setup = BuildWithPlugin(scratch,
                                         "title: Broken Product\n"
                                         "command: Set Variable\n"
                                         "| WHEN\n"
                                         "| soon\n"
                                         "\n"
                                         "command: Terminate with Exit Code\n"
                                         "| $WHEN$\n",
                                         {{"payload/readme.txt", "x"}});
  // Without /s the run is interactive, so the error shows a message box and the process waits on
  // it.
  RunningProgram program(setup, {});
  const auto box = WaitForDialog(program.ProcessId(), std::chrono::seconds(60));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, "Broken Product - Vantrel Wizard");
  // The lines of the message are separated by single carriage returns. The caption is the title
  // followed by - Vantrel Wizard.
  EXPECT_EQ(box->Message(),
            "Runtime error in setup script:\r\rSource File: project\rLine Number: 6\r\r'soon' is not a valid integer value");
  PressButton(*box, IDOK);
  // Once the box is dismissed, the process ends with 0, not with an exit code from the failed
  // command.
  EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0u);
}

TEST(InterpreterEndToEnd, SilentRuntimeErrorShowsNothing) {
  ScratchFolder scratch("runtime-error-silent");
  const fs::path setup = BuildWithPlugin(scratch, "title: T\ncommand: Terminate with Exit Code\n| soon\n",
                                         {{"payload/readme.txt", "x"}});
  // A message box would keep the process waiting, so the 30-second limit shows a hung run as a
  // timeout instead of blocking the test.
  const RunResult run = RunProgram(setup, {"/s"}, {std::chrono::seconds(30), {}});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0u);
}

}  // namespace
}  // namespace vantrel::e2e
