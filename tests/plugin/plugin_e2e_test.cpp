// Plug-in commands through setup.exe: a library in the payload or in the data folder, failure,
// cancellation, the alternative data folder, and a missing library in silent and interactive runs.

#include <gtest/gtest.h>

#include "e2e/e2e_scripts.h"
#include "e2e/setup_driver.h"

namespace vantrel::e2e {
namespace {

// "<missing>" makes a failed expectation show an absent variable distinctly from one with an empty
// value.
std::string Value(const std::map<std::string, std::string>& variables, const std::string& name) {
  const auto it = variables.find(name);
  return it == variables.end() ? "<missing>" : it->second;
}

// A script that runs the plug-in command with the given arguments and plug-in folder, then writes
// the variables out with a second call.
std::string PluginScript(const std::string& arguments, const std::string& folder = "",
                         const std::string& library = "vantrel_test_plugin.dll", const std::string& before = "") {
  // The script source is built line by line: header lines, then commands, each followed by "| "
  // argument lines. KEEP and GONE are set before the plug-in call so tests can see whether its
  // result changed or left them out.
  std::string source = "title: Plug-ins\nplugin-names:\n| Test Plug-In\n";
  source += "command: Set Variable\n| KEEP\n| kept\ncommand: Set Variable\n| GONE\n| here\n";
  // The extra commands go before the plug-in call; the cancel tests use them to set ABORTONERROR
  // and ABORT.
  source += before;
  source += "command: Test Plug-In\n";
  // The plugin-folder line, when given, sits between the command line and its arguments.
  if (!folder.empty()) source += "plugin-folder: " + folder + "\n";
  source += "| " + arguments + "\n| " + library + "\n";
  source += "command: Set Variable\n| AFTER\n| ran\n";
  // The dump call always names the test library, so it still writes the variables when the first
  // call names a missing library.
  source += "command: Test Plug-In\n| dump DUMPFILE\n| vantrel_test_plugin.dll\n";
  // Exit code 7 tells a run that reached the end apart from one that ended early, which exits with
  // 0.
  source += "command: Terminate with Exit Code\n| 7\n";
  return source;
}

TEST(PluginEndToEnd, LibraryInThePayloadChangesVariables) {
  ScratchFolder scratch("payload");
  const fs::path setup = BuildWithPlugin(scratch, PluginScript("set KEEP=changed; delete GONE; set NEW=1; progress 30"));
  const fs::path dump = scratch / "dump.txt";
  // "/s" runs silently. The DUMPFILE=... argument becomes a variable whose value the dump
  // directive takes as the file path.
  const RunResult run = RunProgram(setup, {"/s", "DUMPFILE=" + dump.string()});
  EXPECT_EQ(run.exitCode, 7u);
  const auto variables = ReadDump(dump);
  EXPECT_EQ(Value(variables, "KEEP"), "changed");
  EXPECT_EQ(Value(variables, "GONE"), "here") << "left out of the result, so kept";
  EXPECT_EQ(Value(variables, "NEW"), "1");
  // The value the progress callback returned to the plug-in, which stored it in this variable.
  EXPECT_EQ(Value(variables, "PLUGIN_PROGRESS_ANSWER"), "1");
  EXPECT_EQ(Value(variables, "AFTER"), "ran");
}

TEST(PluginEndToEnd, LibraryInThePluginFolderOfTheDataFolder) {
  ScratchFolder scratch("data-folder");
  // The extra map places the library both in the payload and under plugins\design in the data
  // folder. The plugin-folder line and the relative library name together form the path that is
  // looked up.
  const fs::path setup =
      BuildWithPlugin(scratch, PluginScript("set FROM=data", "plugins\\", "design\\vantrel_test_plugin.dll"),
                      {{"payload/vantrel_test_plugin.dll", ""}, {"data/plugins/design/vantrel_test_plugin.dll", ""}});
  const fs::path dump = scratch / "dump.txt";
  EXPECT_EQ(RunProgram(setup, {"/s", "DUMPFILE=" + dump.string()}).exitCode, 7u);
  EXPECT_EQ(Value(ReadDump(dump), "FROM"), "data");
}

TEST(PluginEndToEnd, AlternativeDataFolderHoldsTheLibrary) {
  ScratchFolder scratch("alternative");
  const fs::path setup =
      BuildWithPlugin(scratch, PluginScript("set FROM=elsewhere", "plugins\\", "design\\vantrel_test_plugin.dll"));
  // The library is written under the folder that this run later names with "/p=".
  WriteFileBytes(scratch / "elsewhere" / "plugins" / "design" / kPluginFile, TestPluginBytes());
  const fs::path dump = scratch / "dump.txt";
  const RunResult run = RunProgram(setup, {"/s", "/p=" + (scratch / "elsewhere").string(), "DUMPFILE=" + dump.string()});
  EXPECT_EQ(run.exitCode, 7u);
  EXPECT_EQ(Value(ReadDump(dump), "FROM"), "elsewhere");
}

TEST(PluginEndToEnd, FailedCallLeavesVariablesAndTheRunGoesOn) {
  ScratchFolder scratch("fail");
  // The call fails after its "set", so none of its changes may reach the variables.
  const fs::path setup = BuildWithPlugin(scratch, PluginScript("set KEEP=changed; fail"));
  const fs::path dump = scratch / "dump.txt";
  EXPECT_EQ(RunProgram(setup, {"/s", "DUMPFILE=" + dump.string()}).exitCode, 7u);
  const auto variables = ReadDump(dump);
  EXPECT_EQ(Value(variables, "KEEP"), "kept");
  EXPECT_EQ(Value(variables, "GONE"), "here");
  EXPECT_EQ(Value(variables, "AFTER"), "ran");
}

TEST(PluginEndToEnd, CancelledCallMarksTheRunAborted) {
  ScratchFolder scratch("cancel");
  const fs::path setup = BuildWithPlugin(
      scratch, PluginScript("hang", "", "vantrel_test_plugin.dll",
                            "command: Set Variable\n| ABORTONERROR\n| FALSE\ncommand: Set Variable\n| ABORT\n| TRUE\n"));
  const fs::path dump = scratch / "dump.txt";
  EXPECT_EQ(RunProgram(setup, {"/s", "DUMPFILE=" + dump.string()}).exitCode, 7u);
  const auto variables = ReadDump(dump);
  EXPECT_EQ(Value(variables, "PLUGIN_STOPPED"), "TRUE");
  EXPECT_EQ(Value(variables, "ABORTEDONERROR"), "TRUE");
}

TEST(PluginEndToEnd, CancelledCallUnderAbortOnErrorEndsTheRun) {
  ScratchFolder scratch("cancel-abort");
  const fs::path setup = BuildWithPlugin(
      scratch, PluginScript("hang", "", "vantrel_test_plugin.dll", "command: Set Variable\n| ABORT\n| TRUE\n"));
  const fs::path dump = scratch / "dump.txt";
  // Exit code 0 and no dump file show the run ended before the dump command.
  EXPECT_EQ(RunProgram(setup, {"/s", "DUMPFILE=" + dump.string()}).exitCode, 0u);
  EXPECT_FALSE(fs::exists(dump));
}

TEST(PluginEndToEnd, MissingLibraryIsSkippedQuietlyInSilentRuns) {
  ScratchFolder scratch("missing-silent");
  const fs::path setup = BuildWithPlugin(scratch, PluginScript("set KEEP=changed", "", "no_such_plugin.dll"));
  const fs::path dump = scratch / "dump.txt";
  // The 60-second limit keeps a hidden prompt from blocking the test. timedOut being false shows
  // the silent run asked nothing.
  const RunResult run = RunProgram(setup, {"/s", "DUMPFILE=" + dump.string()}, {std::chrono::seconds(60), {}});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 7u);
  const auto variables = ReadDump(dump);
  EXPECT_EQ(Value(variables, "KEEP"), "kept");
  EXPECT_EQ(Value(variables, "AFTER"), "ran");
}

// Interactive: the user is asked for the folder of the setup data; cancelling that leads to the
// message, and the command is skipped.
TEST(PluginEndToEnd, MissingLibraryAsksForTheFolderThenSaysSoInInteractiveRuns) {
  ScratchFolder scratch("missing-interactive");
  const fs::path setup = BuildWithPlugin(scratch, PluginScript("set KEEP=changed", "", "no_such_plugin.dll"));
  const fs::path dump = scratch / "dump.txt";
  // Without "/s" the run is interactive, so dialogs appear.
  RunningProgram program(setup, {"DUMPFILE=" + dump.string()});

  const auto browse = WaitForDialog(program.ProcessId(), std::chrono::seconds(60));
  ASSERT_TRUE(browse);
  // The tree view control identifies the folder-browse dialog.
  EXPECT_TRUE(browse->Has("SysTreeView32"));
  PressButton(*browse, IDCANCEL);

  std::optional<DialogBox> box;
  // While the browse dialog closes, WaitForDialog can still return it. The loop tries up to 50
  // times until a different window shows up.
  for (int attempt = 0; attempt < 50 && (!box || box->window == browse->window); ++attempt) {
    box = WaitForDialog(program.ProcessId(), std::chrono::seconds(5));
  }
  ASSERT_TRUE(box && box->window != browse->window);
  EXPECT_EQ(box->caption, "Plug-ins - Vantrel Wizard");
  EXPECT_EQ(box->Message(),
            "Unable to load plug-in library. Please rebuild your project and make sure all required plug-ins are "
            "installed.\r\rAction skipped");
  PressButton(*box, IDOK);
  // Pressing OK lets the run skip the command and continue to the end.
  EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 7u);
  EXPECT_EQ(Value(ReadDump(dump), "KEEP"), "kept");
}

}  // namespace
}  // namespace vantrel::e2e
