// The command-handler contract: parameter access, results, the abort rules, per-run extensions,
// worker waits, the command table, and the side effects of Set Variable.

#include <chrono>
#include <memory>
#include <thread>

#include "interpreter_fixture.h"
#include "vantrel/script/script_error.h"

namespace vantrel::script::testing {
namespace {

using Contract = InterpreterFixture;

// Lookup is exact: a different case or a trailing blank both miss. Registering a taken name, or an
// empty handler, throws std::logic_error.
TEST(CommandTable, NamesAreExactAndTakenOnce) {
  CommandTable table;
  table.Register("Read Registry", [](CommandContext&) {});
  EXPECT_NE(table.Find("Read Registry"), nullptr);
  EXPECT_EQ(table.Find("read registry"), nullptr);
  EXPECT_EQ(table.Find("Read Registry "), nullptr);
  EXPECT_THROW(table.Register("Read Registry", [](CommandContext&) {}), std::logic_error);
  EXPECT_THROW(table.Register("Empty", CommandHandler()), std::logic_error);
}

TEST_F(Contract, ParameterAccessors) {
  // The hook echoes its text and position, so Translated's inputs show in the result.
  hooks.translateCommandText = [](std::string_view text, std::string_view id, std::size_t position) {
    return "[" + std::string(text) + "#" + std::to_string(position) + "]";
  };
  std::vector<std::string> seen;
  commands.Register("Probe", [&](CommandContext& c) {
    seen = {c.Raw(1),         c.Expanded(1),  c.Expanded(2),          c.Path(2),
            c.Path(3),        c.Flag(4) ? "T" : "F", c.Flag(5) ? "T" : "F", std::string(c.Variable(6)),
            std::string(c.Variable(7)), c.Raw(8), c.Translated(1, 2), c.ExpandedQuoted(9), c.ActionContext()};
  });
  // P holds "C:\Program Files\" with its trailing backslash, so its expansions show how each
  // accessor treats backslashes next to a variable; T holds "true" for the flag test.
  Run({"Set Variable|P|C:\\Program Files\\", "Set Variable|T|true", "Set Variable|LANGUAGE|German",
       "Probe|$P$|$P$\\\\App\\\\bin|\\\\server\\\\share|$T$|yes|$NAME$|NAME||$P$x"});
  // Expanded(2) leaves the doubled backslashes as written, while Path(2) halves them before
  // expanding, giving "Files\\App\bin", and Path(3) keeps the leading pair of the UNC name. Flag
  // reads "$T$" (true) as set and "yes" as not set. Variable gives NAME with or without dollar
  // signs. Translated gets the expanded text and position 2. ExpandedQuoted quotes only the
  // substituted value, leaving the suffix x outside.
  EXPECT_EQ(seen, (std::vector<std::string>{"$P$", "C:\\Program Files\\", "C:\\Program Files\\\\\\App\\\\bin",
                                            "C:\\Program Files\\\\App\\bin", "\\\\server\\share", "T", "F", "NAME",
                                            "NAME", "", "[C:\\Program Files\\#2]", "\"C:\\Program Files\\\"x", "Probe Action"}));
}

TEST_F(Contract, ParametersEndWithTheCommandsRecord) {
  std::string past;
  // Raw past the last parameter of "Probe|only" gives empty text rather than reading into the next
  // record.
  commands.Register("Probe", [&](CommandContext& c) { past = c.Raw(2) + "|" + c.Raw(3); });
  Run({"Probe|only", "Set Variable|NEXTRECORD|x"});
  EXPECT_EQ(past, "|");
}

TEST_F(Contract, ResultsAreCreatedAndAssignedWithTheActionContext) {
  environment.silent = true;
  // LOCKED comes from the command line, so the script's SetResult leaves it at "cmdline".
  environment.overrides = {{"LOCKED", "cmdline"}};
  commands.Register("Probe", [&](CommandContext& c) {
    c.SetResult("FRESH", "value");
    c.SetResult("LOCKED", "script");
    c.DefineResult("EMPTY");
    // DefineResult creates EMPTY with an empty value but leaves the existing FRESH unchanged.
    c.DefineResult("FRESH");
  });
  Run({"Probe"});
  ExpectVariables({{"FRESH", "value"}, {"LOCKED", "cmdline"}, {"EMPTY", ""}});
}

// One row of the abort rules: run mode, the two variables set before the command, whether the
// cancel box appears, whether HandleCancellation ends the run, and ABORTEDONERROR afterwards.
struct CancelCase {
  const char* name;
  bool silent;
  const char* abortOnError;
  const char* abortedOnError;
  bool boxShown;
  bool ends;
  const char* abortedAfter;
};

class Cancellation : public InterpreterFixture, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(Cancellation, FollowsTheAbortRules) {
  const CancelCase& c = GetParam();
  environment.silent = c.silent;
  int rollbacks = 0;
  hooks.rollback = [&](ScriptRun&) { ++rollbacks; };
  bool ended = false;
  // HandleCancellation's return value is recorded; when it ends the run, the rollback hook runs
  // once and the Set Variable after the command never runs, so AFTER stays undefined.
  commands.Register("Long Work", [&](CommandContext& command) { ended = command.HandleCancellation("Cancel at Test Time"); });
  Run({std::string("Set Variable|ABORTONERROR|") + c.abortOnError,
       std::string("Set Variable|ABORTEDONERROR|") + c.abortedOnError, "Long Work", "Set Variable|AFTER|ran"});
  EXPECT_EQ(host.boxes.size(), c.boxShown ? 1u : 0u);
  if (c.boxShown) {
    EXPECT_EQ(host.boxes[0].text, "Setup cancelled");
    EXPECT_EQ(host.boxes[0].caption, "Test Product - Vantrel Wizard");
    EXPECT_EQ(host.boxes[0].style, box::kOk | box::kIconError);
  }
  EXPECT_EQ(ended, c.ends);
  EXPECT_EQ(rollbacks, c.ends ? 1 : 0);
  ExpectVariables({{"ABORTEDONERROR", c.abortedAfter}, {"AFTER", c.ends ? std::nullopt : std::optional<std::string>("ran")}});
}

// Here "TRUE" ends the run and "FALSE" or "no" goes on; the box shows only in interactive runs,
// except when ABORTEDONERROR is already TRUE, where "-1" ends the run without a box.
// ABORTEDONERROR ends TRUE in every row.
INSTANTIATE_TEST_SUITE_P(Rules, Cancellation,
                         ::testing::Values(CancelCase{"AbortInteractive", false, "TRUE", "FALSE", true, true, "TRUE"},
                                           CancelCase{"AbortSilent", true, "TRUE", "FALSE", false, true, "TRUE"},
                                           CancelCase{"GoOnInteractive", false, "FALSE", "FALSE", true, false, "TRUE"},
                                           CancelCase{"AlreadyAborted", false, "-1", "TRUE", false, true, "TRUE"},
                                           CancelCase{"GoOnSilent", true, "no", "FALSE", false, false, "TRUE"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The destructor reports through the pointer, so the test sees when the run's extension object is
// destroyed.
struct TextFile {
  std::string name;
  bool* closed = nullptr;
  ~TextFile() {
    if (closed != nullptr) *closed = true;
  }
};

// Extension<TextFile> gives the same object to each command of one run: Open fills it, Check reads
// the name back and sees it still alive, and it is destroyed only after the run ends.
TEST_F(Contract, ExtensionsLiveUntilTheEndOfTheRun) {
  bool closed = false;
  bool closedDuringRun = true;
  commands.Register("Open", [&](CommandContext& c) {
    auto& file = c.Extension<TextFile>();
    file.name = c.Raw(1);
    file.closed = &closed;
  });
  commands.Register("Check", [&](CommandContext& c) {
    closedDuringRun = closed;
    c.SetResult("NAME", c.Extension<TextFile>().name);
  });
  Run({"Open|a.txt", "Check"});
  EXPECT_FALSE(closedDuringRun);
  EXPECT_TRUE(closed);
  ExpectVariables({{"NAME", "a.txt"}});
}

// In the default mode SuspendRedirectionUnlessWin32 returns null; after
// SetBitnessMode(kBitnessX64) it returns a scope, the host counts it open while it lives, and none
// remains after the run.
TEST_F(Contract, RedirectionIsSuspendedOnlyOutsideWin32Mode) {
  std::vector<bool> scopes;
  commands.Register("Probe", [&](CommandContext& c) {
    scopes.push_back(c.SuspendRedirectionUnlessWin32() != nullptr);
    c.Run().SetBitnessMode(kBitnessX64);
    const auto scope = c.SuspendRedirectionUnlessWin32();
    scopes.push_back(scope != nullptr);
    scopes.push_back(host.redirectionScopes.load() == 1);
  });
  Run({"Probe"});
  EXPECT_EQ(scopes, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(host.redirectionScopes.load(), 0);
}

TEST_F(Contract, SetVariableSideEffects) {
  int refreshes = 0;
  int nativeLogOpens = 0;
  hooks.refreshProgress = [&](ScriptRun&) { ++refreshes; };
  hooks.openNativeLogs = [&](ScriptRun&) { ++nativeLogOpens; };
  std::vector<int> timeouts;
  commands.Register("Probe", [&](CommandContext& c) { timeouts.push_back(c.Run().DownloadTimeoutSeconds()); });
  // ABORT|TRUE sets ZEPH_IsCancelled. ZEPH_TIMEOUT 30 gives 30 and "soon", being no number, gives
  // 10. PROGRESS and lower-case progresstext each refresh, so the names are matched regardless of
  // case. NATIVE_LOGGING FALSE opens no logs, a folder opens them once, and the same folder again
  // does not reopen them.
  Run({"Set Variable|ABORT|TRUE", "Set Variable|ZEPH_TIMEOUT|30", "Probe", "Set Variable|ZEPH_TIMEOUT|soon", "Probe",
       "Set Variable|PROGRESS|50", "Set Variable|progresstext|Copying", "Set Variable|NATIVE_LOGGING|FALSE",
       "Set Variable|NATIVE_LOGGING|C:\\logs\\", "Set Variable|NATIVE_LOGGING|C:\\logs\\"});
  ExpectVariables({{"ZEPH_IsCancelled", "TRUE"}});
  EXPECT_EQ(timeouts, (std::vector<int>{30, 10}));
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(nativeLogOpens, 1);
}

// The native logs see each change of NATIVE_LOGGING before it is made, and may put the empty text
// in place of a log they cannot open.
TEST_F(Contract, NativeLoggingChangesPassTheNativeLogsFirst) {
  std::vector<std::string> calls;
  hooks.assignNativeLogging = [&](ScriptRun&, std::string_view before, std::string_view value) {
    calls.push_back(std::string(before) + ">" + std::string(value));
    return value == "C:\\bad\\x" ? std::string() : std::string(value);
  };
  std::vector<std::string> seen;
  commands.Register("Probe", [&](CommandContext& c) { seen.push_back(c.Store().Get("NATIVE_LOGGING")); });
  Run({"Set Variable|NATIVE_LOGGING|C:\\logs\\x", "Set Variable|NATIVE_LOGGING|C:\\logs\\x", "Probe",
       "Set Variable|NATIVE_LOGGING|C:\\bad\\x", "Probe", "Set Variable|native_logging|FALSE", "Probe"});
  // The repeated identical value makes no second call. After the hook returns empty for the bad
  // path, the next call's "before" is empty, and the lower-case name still reaches the hook.
  EXPECT_EQ(calls, (std::vector<std::string>{">C:\\logs\\x", "C:\\logs\\x>C:\\bad\\x", ">FALSE"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"C:\\logs\\x", "", "FALSE"}));
}

TEST_F(Contract, TerminateWithExitCodeRejectsTextThatIsNoNumber) {
  environment.silent = true;
  // The error text quotes the bad parameter, and the run ends as a runtime error with exit code 0.
  const RunOutcome outcome = Run({"Terminate with Exit Code|soon"});
  EXPECT_EQ(outcome.end, RunEnd::kRuntimeError);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_NE(outcome.errorText.find("'soon' is not a valid integer value"), std::string::npos);
}

// Waiting for a worker through the command contract: the silent run blocks, the interactive one
// handles messages; a cancel request reaches the worker; a worker that ignores it and reports
// nothing is given up on after one watchdog interval (the wait itself is tested in tests/worker).
struct WaitCase {
  const char* name;
  bool silent;
  bool cancel;
  bool workerStops;
};

class WorkerWait : public InterpreterFixture, public ::testing::WithParamInterface<WaitCase> {};

// With a 100 ms watchdog, a worker that stops on request runs at most 300 ms, one that ignores it
// runs 800 ms. Setting ZEPH_IsCancelled before the wait makes the wait request a stop; the worker
// that ignores it is given up on, so finished is false.
TEST_P(WorkerWait, FinishesOrGivesUp) {
  const WaitCase& c = GetParam();
  environment.silent = c.silent;
  environment.workerWatchdogInterval = std::chrono::milliseconds(100);
  WaitResult result;
  std::shared_ptr<WorkerChannel> channel;
  commands.Register("Work", [&](CommandContext& command) {
    if (c.cancel) command.Store().Set("ZEPH_IsCancelled", "TRUE");
    WorkerThread worker(command.Host(), command.Store());
    channel = worker.Channel();
    worker.Start([workerStops = c.workerStops](WorkerChannel& self) {
      const auto start = std::chrono::steady_clock::now();
      while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(workerStops ? 300 : 800)) {
        if (workerStops && self.StopRequested()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    result = command.WaitForWorker(worker);
  });
  Run({"Work"});
  EXPECT_EQ(result.stopRequested, c.cancel);
  EXPECT_EQ(channel->StopRequested(), c.cancel);
  EXPECT_EQ(result.finished, !c.cancel || c.workerStops);
  // Only interactive waits handle messages through the host.
  EXPECT_EQ(host.handleOneMessageCalls > 0, !c.silent);
  // A worker given up on runs on; it ends before the test does.
  while (!channel->Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

INSTANTIATE_TEST_SUITE_P(Modes, WorkerWait,
                         ::testing::Values(WaitCase{"Silent", true, false, true}, WaitCase{"Interactive", false, false, true},
                                           WaitCase{"CancelledWorkerStops", false, true, true},
                                           WaitCase{"CancelledWorkerStaysSilent", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::script::testing
