// The wait for a plug-in after the user's cancel, through setup.exe in a silent run. The script
// cancels (ABORT set to TRUE) and goes on after a cancel (ABORTONERROR FALSE); the test plug-in
// notes the tick count before and after the call under test, so the wait is measured inside the
// run, without the start and end of setup.exe.
//
// A plug-in that falls silent once told to stop is left behind after one or two watchdog intervals
// of 5 seconds and the script goes on; one that keeps reporting once a second for 12 seconds is
// waited for and its result is taken.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "e2e/e2e_scripts.h"

namespace vantrel::e2e {
namespace {

using namespace std::chrono_literals;

std::string Value(const std::map<std::string, std::string>& variables, const std::string& name) {
  const auto it = variables.find(name);
  return it == variables.end() ? "<missing>" : it->second;
}

std::string PluginCall(const std::string& arguments) {
  return "command: Test Plug-In\n| " + arguments + "\n| vantrel_test_plugin.dll\n";
}

// BEFORE and AFTER are ticks taken by plug-in calls that never report progress: though the run is
// cancelled, they finish their work, so their results are taken.
std::string CancelledCallScript(const std::string& arguments) {
  return "title: Watchdog\nplugin-names:\n| Test Plug-In\n"
         "command: Set Variable\n| ABORTONERROR\n| FALSE\n"
         "command: Set Variable\n| ABORT\n| TRUE\n" +
         PluginCall("tick BEFORE") + PluginCall(arguments) + PluginCall("tick AFTER") +
         "command: Set Variable\n| GOES_ON\n| yes\n" + PluginCall("dump DUMPFILE") +
         "command: Terminate with Exit Code\n| 7\n";
}

struct Outcome {
  std::map<std::string, std::string> variables;
  std::chrono::milliseconds waited{-1};
  std::vector<std::string> log;
};

Outcome RunCancelled(const ScratchFolder& scratch, const std::string& arguments) {
  const fs::path setup = BuildWithPlugin(scratch, CancelledCallScript(arguments));
  const fs::path dump = scratch / "dump.txt";
  const fs::path log = scratch / "log.txt";
  const RunResult run =
      RunProgram(setup, {"/s", "/l=" + log.string(), "DUMPFILE=" + dump.string()}, {std::chrono::seconds(120), {}});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 7u);
  Outcome outcome;
  outcome.variables = ReadDump(dump);
  const std::string before = Value(outcome.variables, "BEFORE");
  const std::string after = Value(outcome.variables, "AFTER");
  if (before != "<missing>" && after != "<missing>") {
    outcome.waited = std::chrono::milliseconds(std::stoll(after) - std::stoll(before));
  }
  outcome.log = ReadDiagnosticLog(log).value_or(std::vector<std::string>{});
  return outcome;
}

bool Logged(const std::vector<std::string>& log, const std::string& part) {
  for (const std::string& line : log) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(WatchdogEndToEnd, APluginThatFallsSilentAfterTheCancelIsLeftBehindAndTheScriptGoesOn) {
  ScratchFolder scratch("silent");
  // Reports until told to stop, then works on for a minute without a word.
  const Outcome outcome = RunCancelled(scratch, "hang; quiet 60; set LATE=returned");
  EXPECT_EQ(Value(outcome.variables, "GOES_ON"), "yes");
  EXPECT_EQ(Value(outcome.variables, "LATE"), "<missing>") << "the call left behind must not be read";
  EXPECT_EQ(Value(outcome.variables, "ABORTEDONERROR"), "TRUE");
  // One silent interval at least, two at most, and some room for a loaded machine.
  EXPECT_GE(outcome.waited, 4500ms);
  EXPECT_LT(outcome.waited, 12s);
  EXPECT_TRUE(Logged(outcome.log, "left running")) << "the plug-in left behind is in the diagnostic log";
}

TEST(WatchdogEndToEnd, APluginThatKeepsReportingAfterTheCancelIsWaitedForAndItsResultTaken) {
  ScratchFolder scratch("reporting");
  // Reports until told to stop, then works on for 12 seconds, reporting once a second.
  const Outcome outcome = RunCancelled(scratch, "hang; slow-report 12; set LATE=returned");
  EXPECT_EQ(Value(outcome.variables, "GOES_ON"), "yes");
  EXPECT_EQ(Value(outcome.variables, "LATE"), "returned");
  EXPECT_EQ(Value(outcome.variables, "PLUGIN_STOPPED"), "TRUE");
  EXPECT_EQ(Value(outcome.variables, "ABORTEDONERROR"), "TRUE");
  EXPECT_GE(outcome.waited, 12s);
  EXPECT_FALSE(Logged(outcome.log, "left running"));
}

}  // namespace
}  // namespace vantrel::e2e
