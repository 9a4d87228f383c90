// Plug-in commands against the real test plug-in library, loaded by the Windows host in this
// process: success, failure, broken results, cancellation, a plug-in that will not stop, and a
// missing library.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "vantrel/script/command_context.h"
#include "vantrel/script/mscriptexec.h"
#include "vantrel/script/testing/test_script.h"
#include "vantrel/script/win/windows_run_host.h"

namespace vantrel::script {
namespace {

// The test plug-in library is built next to the test executable, so all paths start from this
// folder.
std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

// Lists the plug-in name on the compiled script, as the plugin-names header does in a script
// source.
CompiledScript PluginScript(const std::vector<std::vector<std::string>>& commands) {
  CompiledScript script = testing::MakeScript(commands);
  script.pluginNames = {"Test Plug-In"};
  script.title = "Plug-in Test";
  return script;
}

class PluginLibrary : public ::testing::Test {
 protected:
  PluginLibrary() {
    RegisterInterpreterCommands(commands);
    // Every folder the engine uses points at the executable's folder. silent keeps a missing
    // library from showing a dialog.
    environment.supportFolder = ProgramFolder();
    environment.launcherFolder = ProgramFolder();
    environment.tempFolder = ProgramFolder();
    environment.silent = true;
  }

  // The plug-in row is followed by a marker row. AFTER being set shows the run went past the
  // plug-in call.
  RunOutcome Run(const std::vector<std::vector<std::string>>& before, const std::string& arguments,
                 const std::string& library = "design\\vantrel_test_plugin.dll") {
    std::vector<std::vector<std::string>> lines = before;
    lines.push_back({"Test Plug-In", arguments, library});
    lines.push_back({"Set Variable", "AFTER", "ran"});
    script = PluginScript(lines);
    // The variable store lives in the fixture and survives across Run calls; callers that run more
    // than once clear it themselves.
    return RunScript(script, store, host, commands, environment);
  }

  CompiledScript script;
  TVariableManager store;
  win::WindowsRunHost host;
  CommandTable commands;
  RunEnvironment environment;
};

TEST_F(PluginLibrary, ChangesVariablesAndReportsProgress) {
  const std::string dump = ProgramFolder() + "plugin-dump.txt";
  ::DeleteFileA(dump.c_str());
  const RunOutcome outcome = Run({{"Set Variable", "KEEP", "kept"},
                                  {"Set Variable", "GONE", "x"},
                                  {"Set Variable", "DUMPFILE", dump},
                                  {"Set Variable", "CHANGE", "old value"}},
                                 "set CHANGE=new, \"quoted\" value; delete GONE; set NEWVAR=1; progress 40; dump DUMPFILE");
  ASSERT_EQ(outcome.end, RunEnd::kCompleted) << outcome.errorText;
  EXPECT_EQ(store.Get("CHANGE"), "new, \"quoted\" value");
  EXPECT_EQ(store.Get("KEEP"), "kept");
  EXPECT_EQ(store.Get("GONE"), "x") << "left out of the result, so kept";
  EXPECT_EQ(store.Get("NEWVAR"), "1");
  EXPECT_EQ(store.Get("PLUGIN_PROGRESS_ANSWER"), "1");
  // The progress report is seen through these two variables, set from the percentage and text the
  // plug-in passed.
  EXPECT_EQ(store.Get("ZEPH_thProgress"), "40");
  EXPECT_EQ(store.Get("ZEPH_thProgressText"), "step 40");
  EXPECT_EQ(store.Get("AFTER"), "ran");
  std::ifstream file(dump, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("KEEP=kept\r\n"), std::string::npos);
  // The dump writes each pair with a CR LF ending. The engine's NEWLINE variable holds a CR LF
  // itself, so its line ends in two.
  EXPECT_NE(text.str().find("NEWLINE=\r\n\r\n"), std::string::npos);
  ::DeleteFileA(dump.c_str());
}

TEST_F(PluginLibrary, FailuresLeaveVariablesAsTheyWere) {
  // Three ways a call can fail: a -1 return, result text that is not comma text, and a second call
  // whose length differs from the first. Each case starts from a cleared store.
  for (const std::string arguments : {"set A=changed; fail", "set A=changed; garbage", "set A=changed; mismatch"}) {
    store.Clear();
    const RunOutcome outcome = Run({{"Set Variable", "A", "one"}}, arguments);
    EXPECT_EQ(outcome.end, RunEnd::kCompleted) << arguments;
    EXPECT_EQ(store.Get("A"), "one") << arguments;
    EXPECT_EQ(store.Get("AFTER"), "ran") << arguments;
  }
}

TEST_F(PluginLibrary, EmptyResultIsAGeneralSetupFailure) {
  // An empty result is not treated like a failed call: it ends the run with a runtime error, so
  // AFTER is never set.
  const RunOutcome outcome = Run({}, "empty");
  EXPECT_EQ(outcome.end, RunEnd::kRuntimeError);
  EXPECT_EQ(outcome.errorText, "Runtime error in setup script:\r\rSource File: setup\rLine Number: 11\r\rGeneral setup failure");
  EXPECT_FALSE(store.Exists("AFTER"));
}

TEST_F(PluginLibrary, CancelStopsThePlugin) {
  const RunOutcome outcome =
      Run({{"Set Variable", "ABORTONERROR", "FALSE"}, {"Set Variable", "ABORT", "TRUE"}}, "hang");
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  EXPECT_EQ(store.Get("PLUGIN_STOPPED"), "TRUE");
  EXPECT_EQ(store.Get("ABORTEDONERROR"), "TRUE");
  EXPECT_EQ(store.Get("AFTER"), "ran");
}

TEST_F(PluginLibrary, CancelUnderAbortOnErrorEndsTheRun) {
  const RunOutcome outcome = Run({{"Set Variable", "ABORT", "TRUE"}}, "hang");
  // Ends as completed, yet AFTER is absent: under abort-on-error the stop ends the run early
  // without a runtime error.
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  EXPECT_EQ(store.Get("ABORTEDONERROR"), "TRUE");
  EXPECT_FALSE(store.Exists("AFTER"));
}

// A plug-in that ignores the stop request but keeps reporting is waited for through many watchdog
// intervals, and its result is taken.
TEST_F(PluginLibrary, PluginThatKeepsReportingAfterTheStopIsWaitedFor) {
  // The plug-in reports every 10 ms for 2 seconds, so it spans many 300 ms intervals. The elapsed
  // time of at least 2 seconds shows it was waited for.
  environment.workerWatchdogInterval = std::chrono::milliseconds(300);
  const auto start = std::chrono::steady_clock::now();
  const RunOutcome outcome =
      Run({{"Set Variable", "ABORTONERROR", "FALSE"}, {"Set Variable", "ABORT", "TRUE"}}, "ignore-stop 2; set LATE=1");
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(store.Get("LATE"), "1");
  EXPECT_EQ(store.Get("ABORTEDONERROR"), "TRUE");
  EXPECT_EQ(store.Get("AFTER"), "ran");
}

// One that reports nothing after the stop request is left behind after one watchdog interval. The
// left thread keeps the library loaded and the host in use until it returns; both outlive the test
// (the host is the fixture's, and the test waits for the thread's end below).
TEST_F(PluginLibrary, PluginThatGoesQuietAfterTheStopIsLeftBehind) {
  // "quiet 4" sleeps 4 seconds without reporting. The run must return after about one 500 ms
  // interval, well under 3 seconds, and the late result, with LATE, is dropped.
  environment.workerWatchdogInterval = std::chrono::milliseconds(500);
  const auto start = std::chrono::steady_clock::now();
  const RunOutcome outcome =
      Run({{"Set Variable", "ABORTONERROR", "FALSE"}, {"Set Variable", "ABORT", "TRUE"}}, "quiet 4; set LATE=1");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  EXPECT_GE(waited, std::chrono::milliseconds(500));
  EXPECT_LT(waited, std::chrono::seconds(3));
  EXPECT_EQ(store.Get("AFTER"), "ran");
  EXPECT_FALSE(store.Exists("LATE"));
  // Sleeps until 5 seconds after the start, past the plug-in's 4 seconds. For example, waited =
  // 0.6 s gives a 4.4 s sleep.
  std::this_thread::sleep_for(std::chrono::seconds(5) - waited);
}

TEST_F(PluginLibrary, MissingLibraryIsSkipped) {
  // In a silent run the missing library is skipped: A keeps its value and the run goes on.
  const RunOutcome outcome = Run({{"Set Variable", "A", "one"}}, "set A=two", "no_such_plugin.dll");
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  EXPECT_EQ(store.Get("A"), "one");
  EXPECT_EQ(store.Get("AFTER"), "ran");
}

TEST(WindowsRunHost, LoadsPluginsOnlyByFullPath) {
  win::WindowsRunHost host;
  // A bare name and a dot-relative name are both refused, whatever folders a search would cover;
  // only a full path is loaded.
  EXPECT_EQ(host.LoadPluginLibrary("vantrel_test_plugin.dll"), nullptr);
  EXPECT_EQ(host.LoadPluginLibrary(".\\vantrel_test_plugin.dll"), nullptr);
  const auto library = host.LoadPluginLibrary(ProgramFolder() + "vantrel_test_plugin.dll");
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library->RunTimeExecute(), nullptr);
  // A full path to a file that does not exist yields nullptr.
  const auto system = host.LoadPluginLibrary(ProgramFolder() + "..\\no\\such.dll");
  EXPECT_EQ(system, nullptr);
}

}  // namespace
}  // namespace vantrel::script
