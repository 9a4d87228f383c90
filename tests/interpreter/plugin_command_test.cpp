// Plug-in commands against libraries that are plain functions: the library path rules, the
// variable hand-over and take-back, the two-call protocol and what happens when a library breaks
// it, progress, cancellation, and missing libraries.

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>

#include "interpreter_fixture.h"
#include "vantrel/script/comma_text.h"

namespace vantrel::script::testing {
namespace {

// What the fake library does with the variables and arguments; the trampoline below wraps it in
// the two-call protocol. Only one plug-in call runs at a time.
std::function<std::string(const std::vector<std::string>&, const std::string&, VantrelPluginProgress)> gBody;
// Result text made on the first call and kept for the second call to copy out.
std::string gResult;
// Arguments of the last call, for tests to check.
std::string gArguments;
// Window handle of the last call, for tests to check.
std::intptr_t gWindow = 0;

// Plays the two-call protocol. With a null result buffer it runs gBody on the parsed variables,
// keeps the text and returns its length. With a buffer it copies the kept text plus its
// terminator, so the buffer must hold the length plus one byte. For example, the result A,1
// returns 3 on both calls and copies 4 bytes.
int32_t VANTREL_PLUGIN_CALL Trampoline(intptr_t window, const char* variables, const char* arguments,
                                       VantrelPluginProgress progress, intptr_t, char* result) {
  if (result == nullptr) {
    gArguments = arguments;
    gWindow = window;
    gResult = gBody(ParseCommaText(variables), arguments, progress);
    return static_cast<int32_t>(gResult.size());
  }
  std::memcpy(result, gResult.c_str(), gResult.size() + 1);
  return static_cast<int32_t>(gResult.size());
}

// Each of the following library functions breaks the protocol in one way, and
// BrokenProtocolCountsAsFailureAndChangesNothing expects none of them to change a variable.
// Failing returns -1 on the first call.
int32_t VANTREL_PLUGIN_CALL Failing(intptr_t, const char*, const char*, VantrelPluginProgress, intptr_t, char*) {
  return -1;
}
// A negative length other than -1.
int32_t VANTREL_PLUGIN_CALL NegativeLength(intptr_t, const char*, const char*, VantrelPluginProgress, intptr_t,
                                           char*) {
  return -7;
}
// One more than the largest result length allowed.
int32_t VANTREL_PLUGIN_CALL HugeLength(intptr_t, const char*, const char*, VantrelPluginProgress, intptr_t, char*) {
  return VANTREL_PLUGIN_MAX_RESULT + 1;
}
// Announces 4 on the first call, then writes A,9 and returns 3 on the second, so the two lengths
// disagree.
int32_t VANTREL_PLUGIN_CALL ChangesItsMind(intptr_t, const char*, const char*, VantrelPluginProgress, intptr_t,
                                           char* result) {
  if (result == nullptr) return 4;
  std::memcpy(result, "A,9", 4);
  return 3;
}
int32_t VANTREL_PLUGIN_CALL Overruns(intptr_t, const char*, const char*, VantrelPluginProgress, intptr_t,
                                     char* result) {
  if (result == nullptr) return 3;
  std::memcpy(result, "A,1,B,2", 8);  // writes 8 bytes into a buffer of 4
  return 3;
}
// Writes A,1X, so the byte after the 3 announced characters is X rather than the terminator.
int32_t VANTREL_PLUGIN_CALL NoTerminator(intptr_t, const char*, const char*, VantrelPluginProgress, intptr_t,
                                         char* result) {
  if (result == nullptr) return 3;
  std::memcpy(result, "A,1X", 4);
  return 3;
}

// An exception that leaves the plug-in; the interpreter treats the call as failed and changes
// nothing.
int32_t VANTREL_PLUGIN_CALL Throws(intptr_t, const char*, const char*, VantrelPluginProgress, intptr_t, char*) {
  throw std::runtime_error("the plug-in ran out of memory");
}

// Copies name/value pairs except those named in drop or in set, then appends every pair in set. A
// trailing odd item is dropped. For example, {A,one,B,two} with set {A:x} and drop {B} gives
// {A,x}.
std::vector<std::string> WithPairs(std::vector<std::string> items, const std::map<std::string, std::string>& set,
                                   const std::vector<std::string>& drop = {}) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    if (std::find(drop.begin(), drop.end(), items[i]) != drop.end() || set.count(items[i]) != 0) continue;
    out.push_back(items[i]);
    out.push_back(items[i + 1]);
  }
  for (const auto& [name, value] : set) {
    out.push_back(name);
    out.push_back(value);
  }
  return out;
}

class Plugin : public InterpreterFixture {
 protected:
  // By default the body hands the variables back unchanged, so a call changes nothing unless a
  // test sets gBody.
  Plugin() {
    gBody = [](const std::vector<std::string>& variables, const std::string&, VantrelPluginProgress) {
      return ToCommaText(variables);
    };
  }

  // A script whose command "Tool" is a plug-in command; its library lies in the support folder.
  RunOutcome RunTool(const std::vector<std::string>& before, const std::string& toolLine = "Tool|args $A$|design\\tool.dll",
                     const std::vector<std::string>& after = {}) {
    // The before lines come first, then the tool line, then the after lines. The default tool line
    // passes args $A$ and the relative library path design\tool.dll.
    std::vector<std::string> lines = before;
    lines.push_back(toolLine);
    lines.insert(lines.end(), after.begin(), after.end());
    script = MakeScript(lines);
    // Marks Tool as a plug-in command. Each line whose command is Tool gets pluginFolder, which
    // decides where the library is looked for (see LibraryPathRules).
    script.pluginNames = {"Tool"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (script.commandNames[i] == "Tool") script.pluginFolders[i] = pluginFolder;
    }
    // Runs against activeHost, which a test can point at a fresh host for each case.
    return RunScript(script, store, *activeHost, commands, environment, hooks);
  }

  // Empty means the library is looked for in the support folder by its file name alone.
  std::string pluginFolder;
  // Points at the fixture's host unless a test swaps in one of its own.
  FakeRunHost* activeHost = &host;
};

// Changed and new pairs are stored; a variable the result leaves out keeps its value.
TEST_F(Plugin, EchoesModifiesAndLeavesOutVariables) {
  // The hook supplies the window handle that reaches the plug-in.
  hooks.currentDialogWindow = [] { return std::intptr_t{0x1234}; };
  host.AddPlugin("C:\\temp\\oru1\\tool.dll", &Trampoline);
  std::vector<std::string> handedOver;
  gBody = [&](const std::vector<std::string>& variables, const std::string&, VantrelPluginProgress) {
    handedOver = variables;
    // Changes A, adds NEW and leaves B out of the result; B must still hold two afterwards.
    return ToCommaText(WithPairs(variables, {{"A", "changed, with \"quotes\""}, {"NEW", "line1\r\nline2"}}, {"B"}));
  };
  const RunOutcome outcome = RunTool({"Set Variable|A|one", "Set Variable|B|two", "Set Variable|C|three"});
  ASSERT_EQ(outcome.end, RunEnd::kCompleted) << outcome.errorText;
  ExpectVariables({{"A", "changed, with \"quotes\""}, {"B", "two"}, {"C", "three"}, {"NEW", "line1\r\nline2"}});
  // The arguments arrive without variable expansion.
  EXPECT_EQ(gArguments, "args $A$");
  EXPECT_EQ(gWindow, 0x1234);
  const auto a = std::find(handedOver.begin(), handedOver.end(), "A");
  ASSERT_NE(a, handedOver.end());
  // The plug-in saw A's value from before the call.
  EXPECT_EQ(*(a + 1), "one");
  // The count of redirection scopes is back to zero once the call is over.
  EXPECT_EQ(host.redirectionScopes.load(), 0);
}

TEST_F(Plugin, LibraryPathRules) {
  const struct {
    const char* name;
    std::string folder;
    std::string alternative;
    std::optional<std::string> browse;
    bool silent;
    std::string library;
  } cases[] = {
      {"SupportFolderTakesTheFileName", "", "", std::nullopt, false, "C:\\temp\\oru1\\tool.dll"},
      {"DataFolderAndPluginFolder", "plugins\\v1\\", "", std::nullopt, false, "C:\\media\\data\\plugins\\v1\\design\\tool.dll"},
      {"AlternativeDataFolder", "plugins\\", "D:\\other", std::nullopt, true, "D:\\other\\plugins\\design\\tool.dll"},
      {"BrowsedFolder", "plugins\\", "", "E:\\setup", false, "E:\\setup\\plugins\\design\\tool.dll"},
  };
  // Without a plug-in folder, only the file name of design\tool.dll is looked for in the support
  // folder. With one, the path is the data folder, then the plug-in folder, then the relative
  // path. An alternative data folder or a browsed folder takes the data folder's place.
  for (const auto& c : cases) {
    // A fresh host for each case, so loadedLibraries and boxes hold only this case's calls.
    FakeRunHost local;
    activeHost = &local;
    local.AddFolder("C:\\media\\");
    local.AddPlugin(c.library, &Trampoline);
    local.browseAnswer = c.browse;
    pluginFolder = c.folder;
    environment.alternativeDataFolder = c.alternative;
    environment.silent = c.silent;
    gBody = [](const std::vector<std::string>& variables, const std::string&, VantrelPluginProgress) {
      return ToCommaText(WithPairs(variables, {{"FOUND", "yes"}}));
    };
    RunTool({});
    EXPECT_EQ(store.Get("FOUND"), "yes") << c.name;
    // Exactly one library is loaded, at the expected path.
    EXPECT_EQ(local.loadedLibraries, std::vector<std::string>{c.library}) << c.name;
    EXPECT_TRUE(local.boxes.empty()) << c.name;
  }
}

TEST_F(Plugin, MissingLibraryIsSkippedWithAMessageOnlyInInteractiveRuns) {
  for (const bool silent : {false, true}) {
    FakeRunHost local;
    activeHost = &local;
    local.AddFolder("C:\\media\\");
    environment.silent = silent;
    // The tool call is skipped and the line after it still runs.
    const RunOutcome outcome = RunTool({"Set Variable|A|one"}, "Tool|x|tool.dll", {"Set Variable|AFTER|ran"});
    EXPECT_EQ(outcome.end, RunEnd::kCompleted) << silent;
    ExpectVariables({{"A", "one"}, {"AFTER", "ran"}});
    EXPECT_TRUE(local.loadedLibraries.empty());
    if (silent) {
      EXPECT_TRUE(local.boxes.empty());
      EXPECT_TRUE(local.browsePrompts.empty());
    } else {
      // Interactive runs show one browse prompt, then a box saying the action is skipped; silent
      // runs show neither.
      EXPECT_EQ(local.browsePrompts, std::vector<std::string>{"Please locate your original setup sources to continue operation"});
      ASSERT_EQ(local.boxes.size(), 1u);
      EXPECT_EQ(local.boxes[0].text,
                "Unable to load plug-in library. Please rebuild your project and make sure all required plug-ins are "
                "installed.\r\rAction skipped");
      EXPECT_EQ(local.boxes[0].caption, "Test Product - Vantrel Wizard");
    }
  }
}

TEST_F(Plugin, LibraryWithoutTheExportLeavesVariablesAlone) {
  // A library that loads but lacks the entry point is registered with a null function.
  host.AddPlugin("C:\\temp\\oru1\\tool.dll", nullptr);
  const RunOutcome outcome = RunTool({"Set Variable|A|one"}, "Tool|x|tool.dll", {"Set Variable|AFTER|ran"});
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  ExpectVariables({{"A", "one"}, {"AFTER", "ran"}});
}

TEST_F(Plugin, BrokenProtocolCountsAsFailureAndChangesNothing) {
  const struct {
    const char* name;
    VantrelRunTimeExecute library;
  } cases[] = {
      {"Failing", &Failing},         {"NegativeLength", &NegativeLength}, {"HugeLength", &HugeLength},
      {"ChangesItsMind", &ChangesItsMind}, {"Overruns", &Overruns},           {"NoTerminator", &NoTerminator},
      {"Throws", &Throws},
  };
  for (const auto& c : cases) {
    FakeRunHost local;
    activeHost = &local;
    local.AddFolder("C:\\media\\");
    local.AddPlugin("C:\\temp\\oru1\\tool.dll", c.library);
    // Each case uses its own host, so a library from one case is never reused by the next.
    const RunOutcome outcome = RunTool({"Set Variable|A|one", "Set Variable|B|two"}, "Tool|x|tool.dll");
    EXPECT_EQ(outcome.end, RunEnd::kCompleted) << c.name;
    ExpectVariables({{"A", "one"}, {"B", "two"}});
  }
}

TEST_F(Plugin, MalformedResultTextChangesNothing) {
  host.AddPlugin("C:\\temp\\oru1\\tool.dll", &Trampoline);
  // The four malformed texts are an odd number of items, an unclosed quote, text after a closing
  // quote, and no separator at all.
  for (const std::string text : {"A,1,B", "\"A,1", "A,\"1\"x", "A 1"}) {
    gBody = [&](const std::vector<std::string>&, const std::string&, VantrelPluginProgress) { return text; };
    // The store persists across these runs, so A and B must keep the values set in each run.
    RunTool({"Set Variable|A|one", "Set Variable|B|two"}, "Tool|x|tool.dll");
    ExpectVariables({{"A", "one"}, {"B", "two"}});
  }
}

TEST_F(Plugin, EmptyResultFailsTheRunOnlyUnderAbortOnError) {
  host.AddPlugin("C:\\temp\\oru1\\tool.dll", &Trampoline);
  gBody = [](const std::vector<std::string>&, const std::string&, VantrelPluginProgress) { return std::string(); };
  // With ABORTONERROR at its default TRUE, an empty result is a run-time error with a box, and the
  // line after the tool never runs.
  RunOutcome outcome = RunTool({"Set Variable|A|one"}, "Tool|x|tool.dll", {"Set Variable|AFTER|ran"});
  EXPECT_EQ(outcome.end, RunEnd::kRuntimeError);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Runtime error in setup script:\r\rSource File: setup\rLine Number: 12\r\rGeneral setup failure");
  ExpectVariables({{"A", "one"}, {"AFTER", std::nullopt}});

  // With ABORTONERROR FALSE, the empty result is passed over and AFTER is set by the line after
  // the tool.
  outcome = RunTool({"Set Variable|ABORTONERROR|FALSE", "Set Variable|A|one"}, "Tool|x|tool.dll", {"Set Variable|AFTER|ran"});
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  ExpectVariables({{"A", "one"}, {"AFTER", "ran"}});
}

TEST_F(Plugin, ProgressIsPublishedAndAnsweredWithGoOn) {
  host.AddPlugin("C:\\temp\\oru1\\tool.dll", &Trampoline);
  std::vector<int> answers;
  gBody = [&](const std::vector<std::string>& variables, const std::string&, VantrelPluginProgress progress) {
    // 1 means go on; the cancel tests loop until the answer is 0, which means stop.
    answers.push_back(progress(40, "Copying"));
    answers.push_back(progress(250, nullptr));
    return ToCommaText(variables);
  };
  environment.silent = true;
  RunTool({}, "Tool|x|tool.dll");
  EXPECT_EQ(answers, (std::vector<int>{1, 1}));
  // Progress is published as variables: the report of 250 ends at 100, the maximum, and the last
  // report's null text leaves the text empty.
  ExpectVariables({{"ZEPH_thProgress", "100"}, {"ZEPH_thMax", "100"}, {"ZEPH_thProgressText", ""}});
}

// boxShown says whether Setup cancelled appears; runGoesOn says whether the plug-in's result is
// kept and the script continues.
struct CancelCase {
  const char* name;
  bool silent;
  const char* abortOnError;
  bool boxShown;
  bool runGoesOn;
};

class PluginCancel : public Plugin, public ::testing::WithParamInterface<CancelCase> {};

// The script sets ABORT before the call, which is how a cancel request looks to the waiting
// interpreter; the plug-in works until its progress callback says stop.
TEST_P(PluginCancel, StopsThePluginAndFollowsTheAbortRules) {
  const CancelCase& c = GetParam();
  environment.silent = c.silent;
  int rollbacks = 0;
  hooks.rollback = [&](ScriptRun&) { ++rollbacks; };
  host.AddPlugin("C:\\temp\\oru1\\tool.dll", &Trampoline);
  gBody = [](const std::vector<std::string>& variables, const std::string&, VantrelPluginProgress progress) {
    while (progress(50, "working") != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ToCommaText(WithPairs(variables, {{"STOPPED", "yes"}}));
  };
  // Setting ABORT to TRUE before the call makes the interpreter answer stop at the plug-in's first
  // report.
  const RunOutcome outcome = RunTool({std::string("Set Variable|ABORTONERROR|") + c.abortOnError, "Set Variable|ABORT|TRUE"},
                                     "Tool|x|tool.dll", {"Set Variable|AFTER|ran"});
  // The run counts as completed in all four cases, even when it rolls back.
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  EXPECT_EQ(host.boxes.size(), c.boxShown ? 1u : 0u);
  if (c.boxShown) {
    EXPECT_EQ(host.boxes[0].text, "Setup cancelled");
  }
  // ABORTONERROR TRUE rolls back once and drops both the plug-in's result and the rest of the
  // script; FALSE keeps both.
  EXPECT_EQ(rollbacks, c.runGoesOn ? 0 : 1);
  // ABORTEDONERROR is TRUE in every case.
  ExpectVariables({{"ABORTEDONERROR", "TRUE"},
                   {"AFTER", c.runGoesOn ? std::optional<std::string>("ran") : std::nullopt},
                   {"STOPPED", c.runGoesOn ? std::optional<std::string>("yes") : std::nullopt}});
}

// Interactive runs show the box and silent ones do not; ABORTONERROR alone decides whether the run
// goes on.
INSTANTIATE_TEST_SUITE_P(Rules, PluginCancel,
                         ::testing::Values(CancelCase{"AbortInteractive", false, "TRUE", true, false},
                                           CancelCase{"AbortSilent", true, "TRUE", false, false},
                                           CancelCase{"GoOnInteractive", false, "FALSE", true, true},
                                           CancelCase{"GoOnSilent", true, "FALSE", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plug-in that ignores the stop request but keeps reporting is waited for, however many watchdog
// intervals it takes, and its result is taken.
TEST_F(Plugin, ThatKeepsReportingAfterTheStopIsWaitedFor) {
  environment.silent = true;
  // A body of 600 ms against a 50 ms watchdog spans about twelve intervals, and its reports keep
  // the wait from giving up.
  environment.workerWatchdogInterval = std::chrono::milliseconds(50);
  host.AddPlugin("C:\\temp\\oru1\\tool.dll", &Trampoline);
  gBody = [](const std::vector<std::string>& variables, const std::string&, VantrelPluginProgress progress) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < until) {
      progress(50, "finishing the current file");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ToCommaText(WithPairs(variables, {{"DONE", "yes"}}));
  };
  const RunOutcome outcome = RunTool({"Set Variable|ABORTONERROR|FALSE", "Set Variable|ABORT|TRUE"}, "Tool|x|tool.dll",
                                     {"Set Variable|AFTER|ran"});
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  // The late result is kept, and the script goes on.
  ExpectVariables({{"DONE", "yes"}, {"AFTER", "ran"}, {"ABORTEDONERROR", "TRUE"}});
}

// A cancel that the plug-in never hears of (it reports nothing and finishes its work) leaves a
// finished call: its result is taken and the run is not marked as cancelled by it.
TEST_F(Plugin, ThatFinishesWithoutHearingOfTheCancelIsNotCancelled) {
  environment.silent = true;
  host.AddPlugin("C:\\temp\\oru1\\tool.dll", &Trampoline);
  gBody = [](const std::vector<std::string>& variables, const std::string&, VantrelPluginProgress) {
    // Longer than a wait step: the wait passes the cancel on while the work runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return ToCommaText(WithPairs(variables, {{"DONE", "yes"}}));
  };
  // ABORT is TRUE before the call, but the body never reports, so it never hears stop.
  const RunOutcome outcome = RunTool({"Set Variable|ABORTONERROR|FALSE", "Set Variable|ABORT|TRUE"}, "Tool|x|tool.dll",
                                     {"Set Variable|AFTER|ran"});
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  // The result is kept and ABORTEDONERROR stays FALSE, while ZEPH_thCancelled TRUE records that
  // the wait passed the cancel on.
  ExpectVariables({{"DONE", "yes"}, {"AFTER", "ran"}, {"ABORTEDONERROR", "FALSE"}, {"ZEPH_thCancelled", "TRUE"}});
}

// A plug-in that ignores the stop request and then reports nothing is given up on after one
// watchdog interval and left running. The run's host and store outlive the test, as the
// process-wide ones outlive a real run.
std::atomic<bool> gRelease{false};
// Set once Hangs returns, so the test knows the thread is done with the library.
std::atomic<bool> gReturned{false};
// True while WaitsForTheLateReport runs, which is Hangs' cue for its late report.
std::atomic<bool> gNextCallRunning{false};
// The answer to the late report, -1 until that report is made.
std::atomic<int> gLateAnswer{-1};

// The second call returns 0 at once. The first call reports until told to stop, then goes silent
// past the watchdog interval. It reports once more while the next call runs, and returns -1 only
// when the test releases it.
int32_t VANTREL_PLUGIN_CALL Hangs(intptr_t, const char*, const char*, VantrelPluginProgress progress, intptr_t,
                                  char* result) {
  if (result != nullptr) return 0;
  while (progress(1, "working") != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Stuck from here on, until the next plug-in call runs: then one more report.
  while (!gNextCallRunning.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // This report comes from the thread of the call that was given up on, while the next call is
  // active.
  gLateAnswer.store(progress(1, "still stuck"));
  while (!gRelease.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  gReturned.store(true);
  return -1;
}

// The next plug-in call, made while the one given up on still reports.
int32_t VANTREL_PLUGIN_CALL WaitsForTheLateReport(intptr_t, const char*, const char*, VantrelPluginProgress,
                                                  intptr_t, char* result) {
  // Second call: an empty result.
  if (result != nullptr) {
    *result = '\0';
    return 0;
  }
  // Waits at most about five seconds (5000 steps of 1 ms) for the late report, so the two calls
  // overlap.
  gNextCallRunning.store(true);
  for (int i = 0; i < 5000 && gLateAnswer.load() == -1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  gNextCallRunning.store(false);
  return 0;
}

TEST(PluginHang, IsGivenUpOnAfterOneSilentWatchdogInterval) {
  // Never destroyed, not even at exit, while the left thread may still use them.
  static FakeRunHost& host = *new FakeRunHost;
  static TVariableManager& store = *new TVariableManager;
  host.AddFolder("C:\\media\\");
  host.AddPlugin("C:\\temp\\oru1\\tool.dll", &Hangs);
  host.AddPlugin("C:\\temp\\oru1\\next.dll", &WaitsForTheLateReport);
  CommandTable commands;
  RegisterInterpreterCommands(commands);
  RunEnvironment environment;
  environment.supportFolder = "C:\\temp\\oru1\\";
  environment.launcherFolder = "C:\\media\\";
  environment.silent = true;
  // With a 100 ms watchdog, Hangs goes silent after its stop answer, so the wait gives up after
  // one interval.
  environment.workerWatchdogInterval = std::chrono::milliseconds(100);
  // ABORT TRUE makes the first call's reports answer stop. ABORT FALSE before next.dll means the
  // next call's own reports would be answered go on, which is how the late answer tells the two
  // calls apart.
  CompiledScript script = MakeScript({"Set Variable|ABORTONERROR|FALSE", "Set Variable|ABORT|TRUE", "Tool|x|tool.dll",
                                      "Set Variable|ABORT|FALSE", "Tool|x|next.dll", "Set Variable|AFTER|ran"});
  script.pluginNames = {"Tool"};
  const RunOutcome outcome = RunScript(script, store, host, commands, environment);
  // The script completes, including the line after next.dll, while Hangs is still blocked.
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  EXPECT_EQ(store.Get("AFTER"), "ran");
  EXPECT_EQ(store.Get("ABORTEDONERROR"), "TRUE");
  EXPECT_FALSE(gReturned.load());
  // Its report went to its own call, which answers stop, not to the next call.
  EXPECT_EQ(gLateAnswer.load(), 0);
  // Release Hangs and wait until it has returned.
  gRelease.store(true);
  while (!gReturned.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Let the left thread finish freeing the library before the test program goes on.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace vantrel::script::testing
