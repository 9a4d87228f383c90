// The native commands in a script run, with a stub apply thread: when records are applied, what
// "Apply Changes" reports, how a cancel ends a request, the rollback that follows a failure, and the
// apply thread's access to the run.

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "vantrel/native/testing/native_run_fixture.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/script_error.h"

namespace vantrel::native::testing {
namespace {

using namespace std::chrono_literals;

// On the apply thread: the user presses Cancel; returns once the wait has passed it on as a stop
// request (false when it never arrives).
bool CancelAndWaitForStop(ApplyHost& host) {
  host.Set(script::kIsCancelled, "TRUE", "test");
  // The loop polls every 5 ms for up to five seconds, so a stop request that never comes makes the
  // helper return false instead of hanging the apply thread.
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!host.StopRequested()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

using Commands = NativeRunFixture;

TEST_F(Commands, DeferredModeSwitchedOffBetweenTwoCommands) {
  // While DELAYUNTIL_APPLYCHANGES is TRUE, a command is recorded into the change set and is not
  // applied; step 0 leaves the Write Registry record there.
  store.Set("DELAYUNTIL_APPLYCHANGES", "TRUE");
  auto& commands = Start({"Write Registry|0|1|K|N|D|TRUE|FALSE", "Set Variable|unused", "Create Folder|C:\\App",
                          "Apply Changes||R|TRUE|FALSE", "Apply Changes||R|TRUE|FALSE"});
  commands.Step(0);
  // With the flag switched off before step 2, Create Folder is applied at once as its own request,
  // and step 1 (Set Variable) is never run.
  store.Set("DELAYUNTIL_APPLYCHANGES", "FALSE");
  commands.Step(2);
  // Immediate mode: the install flag applies nothing; the records were applied as they ran.
  commands.Step(3);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].request.operation, "Create Folder");
  EXPECT_EQ(seen[0].request.values, std::vector<std::string>{"C:\\App"});
  // The request carries the one-based position of the command: index 2 in the script is command
  // number 3.
  EXPECT_EQ(seen[0].request.commandNumber, 3u);
  // The immediate request still sees the one record from step 0 in the change set.
  EXPECT_EQ(seen[0].changeSetSize, 1u);
  EXPECT_EQ(State().changeSet.size(), 1u) << "an immediate command is not recorded";

  // With deferred mode back on, this Apply Changes sends DELAYEDINSTALL, and its batch is only the
  // Write Registry record; the immediate Create Folder never joined it.
  store.Set("DELAYUNTIL_APPLYCHANGES", "TRUE");
  commands.Step(4);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].request.operation, "DELAYEDINSTALL");
  EXPECT_EQ(seen[1].changeSetSize, 1u) << "only the recorded command is in the batch";
  EXPECT_EQ(store.Get("R"), "COMPLETE");
}

TEST_F(Commands, TwoApplyChangesApplyTheFirstBatchTwice) {
  store.Set("DELAYUNTIL_APPLYCHANGES", "TRUE");
  auto& commands = Start({"Create Folder|C:\\A", "Delete Files|C:\\A|*.tmp", "Apply Changes||R|TRUE|FALSE",
                          "Apply Changes||R|TRUE|FALSE"});
  // Applying a batch does not empty it, so the second Apply Changes sends the same two records
  // again.
  commands.StepAll();
  ASSERT_EQ(SeenOperations(), (std::vector<std::string>{"DELAYEDINSTALL", "DELAYEDINSTALL"}));
  EXPECT_EQ(seen[0].changeSetSize, 2u);
  EXPECT_EQ(seen[1].changeSetSize, 2u);
  // The deferred weight is summed over the recorded commands: 1024 + 102400 = 103424.
  EXPECT_EQ(seen[1].deferredWeight, 1024u + 102400u);
}

// One row of the outcome table: what the apply stub returns (outcome, restart flag, error text),
// then what Apply Changes must write to its result variable, LASTERROR and REBOOTCOMPUTER.
struct ResultCase {
  const char* label;
  int outcome;
  bool restartRequired;
  const char* lastError;
  const char* result;
  std::optional<std::string> expectedLastError;  // nullopt: LASTERROR is not written
  bool reboot;
};

// gtest prints a failing row by its label.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.label; }

class ApplyChangesResult : public NativeRunFixture, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ApplyChangesResult, MapsTheOutcome) {
  const ResultCase& c = GetParam();
  store.Set("DELAYUNTIL_APPLYCHANGES", "TRUE");
  store.Set("LASTERROR", "before");
  store.Set("PRODUCTCODE", "{P}");
  store.Set("REVISIONCODE", "{R}");
  // The cache root is the base of the undo log path that is checked below.
  services.cacheRoot = [](script::ScriptRun&) { return std::string("C:\\cache"); };
  // The stub leaves one pending undo record, so the test can see whether a finished install writes
  // it out and clears it.
  onApply = [&](ApplyHost&, NativeState& state, const ApplyRequest&) {
    state.pendingUndo.push_back({"Create Folder", "C:\\A", "1024", "Win32"});
    state.lastError = c.lastError;
    state.restartRequired = c.restartRequired;
    return c.outcome;
  };
  // The result argument $RESULT$ is expanded, so the outcome text lands in the variable RESULT.
  Start({"Create Folder|C:\\A", "Apply Changes|Progress|$RESULT$|TRUE|FALSE"}).StepAll();
  EXPECT_EQ(store.Get("RESULT"), c.result);
  // For rows whose expected error is nullopt, value_or("before") checks that the preset LASTERROR
  // was not overwritten.
  EXPECT_EQ(store.Get("LASTERROR"), c.expectedLastError.value_or("before"));
  EXPECT_EQ(store.TryGet("REBOOTCOMPUTER"), c.reboot ? std::optional<std::string>("TRUE") : std::nullopt);
  // A finished install writes its undo records out at the log base in the cache folder.
  const bool written = machine->FindFile("C:\\cache\\{R}\\{P}.native.elements.log") != nullptr;
  EXPECT_EQ(written, c.outcome == kOutcomeDone);
  // The undo records are cleared exactly when they are written out, so a failed or unexpected
  // outcome keeps them pending.
  EXPECT_EQ(State().pendingUndo.empty(), c.outcome == kOutcomeDone);
}

// Rows use the raw outcomes -1, 0 and 1. An unexpected result reads ERROR even with a restart
// flag. A failure reads CANCEL and falls back to the cancel text when it has no error text. Only a
// finished install with a restart reads REBOOT and sets REBOOTCOMPUTER.
INSTANTIATE_TEST_SUITE_P(
    EveryOutcome, ApplyChangesResult,
    ::testing::Values(
        ResultCase{"Unexpected", -1, false, "General setup failure", "ERROR", "General setup failure", false},
        ResultCase{"UnexpectedWithRestart", -1, true, "General setup failure", "ERROR", "General setup failure", false},
        ResultCase{"FailedWithoutText", 0, false, "", "CANCEL", "Setup cancelled", false},
        ResultCase{"FailedWithText", 0, false, "Disk full", "CANCEL", "Disk full", false},
        ResultCase{"Done", 1, false, "", "COMPLETE", std::nullopt, false},
        ResultCase{"DoneWithRestart", 1, true, "", "REBOOT", std::nullopt, true}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.label); });

TEST_F(Commands, BothFlagsUninstallFirstAndReportTheInstall) {
  store.Set("DELAYUNTIL_APPLYCHANGES", "TRUE");
  // The uninstall fails and the install succeeds, so the reported result shows which of the two
  // requests R comes from.
  onApply = [](ApplyHost&, NativeState&, const ApplyRequest& r) {
    return r.operation == "UNINSTALL" ? kOutcomeFailed : kOutcomeDone;
  };
  // The last two flags are both TRUE: the uninstall request is sent before the install, and R
  // reports the install.
  Start({"Create Folder|C:\\A", "Apply Changes||R|TRUE|TRUE"}).StepAll();
  EXPECT_EQ(SeenOperations(), (std::vector<std::string>{"UNINSTALL", "DELAYEDINSTALL"}));
  EXPECT_EQ(store.Get("R"), "COMPLETE");
}

TEST_F(Commands, UninstallThroughAForeignLogCleansItUpOnlyOnSuccess) {
  // Each pass seeds the four old log files again, since a successful pass deletes them.
  for (const int outcome : {kOutcomeDone, kOutcomeFailed}) {
    seen.clear();
    const std::string oldLog = "C:\\cache\\{OLD}\\{P}";
    for (const char* kind : {"elements", "data", "weight", "bitness"}) {
      machine->AddFile(oldLog + ".native." + kind + ".log", "");
    }
    store.Set("NATIVE_LOGGING", oldLog);
    store.Set("NATIVE_OLDLOG", oldLog);
    services.cacheRoot = [](script::ScriptRun&) { return std::string("C:\\cache\\"); };
    onApply = [&](ApplyHost&, NativeState& state, const ApplyRequest&) {
      state.pendingUndo.push_back({"Create Folder", "C:\\A", "1024", "Win32"});
      return outcome;
    };
    // Only the uninstall flag is set, so the one request is UNINSTALL, run through the foreign log
    // named by NATIVE_OLDLOG.
    Start({"Apply Changes||R|FALSE|TRUE"}).StepAll();
    EXPECT_EQ(SeenOperations(), std::vector<std::string>{"UNINSTALL"});
    // The data log is the check that the old log set was deleted; it is removed only after a
    // finished uninstall.
    EXPECT_EQ(machine->FindFile(oldLog + ".native.data.log") == nullptr, outcome == kOutcomeDone) << outcome;
    // The stub's undo record is still pending after either outcome: this path does not write or
    // clear undo records.
    EXPECT_EQ(State().pendingUndo.size(), 1u) << "the command ends after the clean-up";
  }
}

TEST_F(Commands, CancelledImmediateCommandWithoutAbortOnErrorCarriesOn) {
  bool stopped = false;
  onApply = [&](ApplyHost& host, NativeState&, const ApplyRequest&) {
    // The stub fails only after the cancel has reached it as a real stop request.
    stopped = CancelAndWaitForStop(host);
    return kOutcomeFailed;
  };
  auto& commands = Start({"Create Folder|C:\\A"});
  commands.Step(0);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(SeenOperations(), std::vector<std::string>{"Create Folder"});
  // The cancel shows one OK box with an error icon and the cancel text.
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Setup cancelled");
  EXPECT_EQ(host.boxes[0].style, script::box::kOk | script::box::kIconError);
  // ABORTEDONERROR is set even without ABORTONERROR, yet the run does not end, as the next check
  // shows.
  EXPECT_EQ(store.Get("ABORTEDONERROR"), "TRUE");
  EXPECT_FALSE(commands.Run().EndRequested());
}

// Leaving the apply thread behind would leave the machine half changed: after a cancel it is waited
// for through many silent watchdog intervals, and its outcome is the request's. The completion
// handshake is kept for it like for every worker.
TEST_F(Commands, ACancelledApplyThreadThatFallsSilentIsNeverLeftBehind) {
  // The stub sleeps 10 watchdog intervals (200 ms) after the stop, so the wait passes many silent
  // intervals before the thread returns.
  environment.workerWatchdogInterval = 20ms;
  bool ranToItsEnd = false;
  onApply = [&](ApplyHost& host, NativeState&, const ApplyRequest&) {
    // If no stop ever arrives, kOutcomeUnexpected makes the outcome check fail and points at the
    // cancel path.
    if (!CancelAndWaitForStop(host)) return kOutcomeUnexpected;
    std::this_thread::sleep_for(10 * 20ms);
    ranToItsEnd = true;
    return kOutcomeFailed;
  };
  Start({"Create Folder|C:\\A"});
  // Step returns only after the apply thread has run to its end, so the flag and outcome checks
  // below see its final state.
  run->Step(0);
  EXPECT_TRUE(ranToItsEnd);
  EXPECT_EQ(State().outcome, kOutcomeFailed);
  // The thread's finished flag and cancelled flag both read TRUE after the handshake.
  EXPECT_EQ(store.Get(script::kThFinished), "TRUE");
  EXPECT_EQ(store.Get(script::kThCancelled), "TRUE");
  EXPECT_EQ(store.Get("ABORTEDONERROR"), "TRUE");
}

// The user cancels an immediate command under ABORTONERROR: the command fails, exactly one
// rollback follows, a second cancel during the rollback does not stop it, and ZEPH_IsCancelled
// reads true again afterwards.
TEST_F(Commands, CancelDuringImmediateRollbackDoesNotStopIt) {
  store.Set("ABORTONERROR", "TRUE");
  std::string cancelledAtRollbackStart;
  bool rollbackSawStop = false;
  bool rollbackRanToItsEnd = false;
  onApply = [&](ApplyHost& host, NativeState&, const ApplyRequest& request) {
    // The first request is the command itself; only the request that follows it is ROLLBACK.
    if (request.operation != "ROLLBACK") {
      CancelAndWaitForStop(host);
      return kOutcomeFailed;
    }
    // The test expects the cancel flag to be reset to FALSE before the rollback starts.
    cancelledAtRollbackStart = host.Get(script::kIsCancelled);
    // This second cancel must not turn into a stop request while the rollback runs.
    host.Set(script::kIsCancelled, "TRUE", "test");
    // Long enough for the wait to see the cancel several times over.
    for (int i = 0; i < 60; ++i) {
      rollbackSawStop = rollbackSawStop || host.StopRequested();
      // Publishing progress on each pass keeps the waiting side active while the cancel flag is
      // TRUE, about 600 ms in all.
      host.Publish("$IGNORE$", 1, 100, i);
      std::this_thread::sleep_for(10ms);
    }
    rollbackRanToItsEnd = true;
    return kOutcomeDone;
  };
  // Because ABORTONERROR ends the run after the failed first command, the second Create Folder is
  // never applied.
  Start({"Create Folder|C:\\A", "Create Folder|C:\\B"});
  run->Step(0);
  EXPECT_EQ(SeenOperations(), (std::vector<std::string>{"Create Folder", "ROLLBACK"}));
  EXPECT_EQ(cancelledAtRollbackStart, "FALSE");
  EXPECT_FALSE(rollbackSawStop);
  EXPECT_TRUE(rollbackRanToItsEnd);
  EXPECT_EQ(store.Get(script::kIsCancelled), "TRUE");
  EXPECT_EQ(host.boxes.size(), 1u) << "the rollback shows no second box";
  EXPECT_EQ(store.Get("ABORTEDONERROR"), "TRUE");
  EXPECT_TRUE(run->Run().EndRequested());
  // 1602 is the exit code that the test ties to a cancelled run.
  EXPECT_EQ(run->Run().ExitCode(), 1602) << "a run ended by the cancel must not read as success";
}

TEST_F(Commands, FailedDelayedInstallRollsBackAndReportsCancel) {
  store.Set("DELAYUNTIL_APPLYCHANGES", "TRUE");
  store.Set("ABORTONERROR", "TRUE");
  // In silent mode no box is shown for the cancel.
  environment.silent = true;
  onApply = [&](ApplyHost& host, NativeState& state, const ApplyRequest& request) {
    if (request.operation == "ROLLBACK") {
      // The rollback's own error text must not replace the install's text in LASTERROR.
      state.lastError = "rollback text";
      return kOutcomeDone;
    }
    CancelAndWaitForStop(host);
    state.lastError = "copy failed";
    return kOutcomeFailed;
  };
  Start({"Create Folder|C:\\A", "Apply Changes||R|TRUE|FALSE"}).StepAll();
  EXPECT_EQ(SeenOperations(), (std::vector<std::string>{"DELAYEDINSTALL", "ROLLBACK"}));
  EXPECT_EQ(store.Get("R"), "CANCEL");
  EXPECT_EQ(store.Get("LASTERROR"), "copy failed");
  EXPECT_TRUE(host.boxes.empty()) << "silent";
}

TEST_F(Commands, RollbackHookRollsBackOnlyANativeRunThatChangedSomething) {
  struct HookCase {
    const char* label;
    bool applyFirst;
    const char* nativeRollback;
    const char* nativeEngine;
    bool expected;
  };
  // A rollback is expected only when a command was applied, NATIVE_ROLLBACK reads TRUE and
  // NATIVE_ENGINE is still TRUE when the hook runs.
  for (const HookCase& c :
       {HookCase{"applied", true, "TRUE", "TRUE", true}, HookCase{"nothing applied", false, "TRUE", "TRUE", false},
        HookCase{"rollback off", true, "false", "TRUE", false},
        HookCase{"native mode off since", true, "TRUE", "FALSE", false}}) {
    seen.clear();
    // Native mode is on while the command runs; the case's NATIVE_ENGINE value is set only
    // afterwards.
    store.Set("NATIVE_ENGINE", "TRUE");
    store.Set("NATIVE_ROLLBACK", c.nativeRollback);
    Start({"Create Folder|C:\\A"});
    if (c.applyFirst) run->Step(0);
    store.Set("NATIVE_ENGINE", c.nativeEngine);
    // The run's rollback hook is called directly, as at the end of a failed run.
    run->Run().Hooks().rollback(run->Run());
    // A rollback counts only if the last request sent is ROLLBACK; the cases with no applied
    // command have no requests at all.
    const bool rolledBack = !seen.empty() && seen.back().request.operation == "ROLLBACK";
    EXPECT_EQ(rolledBack, c.expected) << c.label;
  }
}

TEST_F(Commands, ApplyFailureEscapingTheThreadIsAnUnexpectedError) {
  store.Set("DELAYUNTIL_APPLYCHANGES", "TRUE");
  // An exception thrown out of the apply call is caught and reported as an unexpected error, not
  // allowed to reach the test.
  onApply = [](ApplyHost&, NativeState&, const ApplyRequest&) -> int { throw std::runtime_error("broken"); };
  Start({"Create Folder|C:\\A", "Apply Changes||R|TRUE|FALSE"}).StepAll();
  EXPECT_EQ(store.Get("R"), "ERROR");
  EXPECT_EQ(store.Get("LASTERROR"), "General setup failure");
}

TEST_F(Commands, ApplyThreadReachesTheRunThroughItsHost) {
  std::intptr_t owner = -1;
  std::string shownText;
  std::vector<std::string> attention;
  hooks.setTaskbarAttention = [&](bool on, bool error) {
    attention.push_back(std::string(on ? "on" : "off") + (error ? " error" : ""));
  };
  services.showBox = [&](std::intptr_t window, BoxKind kind, std::string_view text, std::string_view caption) {
    owner = window;
    // Only the first box's text, caption and kind are kept; both boxes add an entry to the
    // attention list.
    if (shownText.empty()) {
      shownText = std::string(text) + "|" + std::string(caption) + "|" + (kind == BoxKind::kOverwrite ? "o" : "e");
    }
    attention.emplace_back("box");
    // The fake box answers kYesToAll every time, which Ask must pass back to the apply thread.
    return BoxAnswer::kYesToAll;
  };
  // Boxes opened from the apply thread must be owned by the run's current dialog window, 4242
  // here.
  hooks.currentDialogWindow = [] { return std::intptr_t{4242}; };
  BoxAnswer answer = BoxAnswer::kNo;
  std::string message;
  onApply = [&](ApplyHost& host, NativeState&, const ApplyRequest&) {
    answer = host.Ask(BoxKind::kOverwrite, "Overwrite?", "Setup");
    (void)host.Ask(BoxKind::kError, "Cannot write", "Setup");
    message = host.Message(script::kMsgGeneralSetupFailure);
    // Set from the apply thread writes straight into the run's variable store.
    host.Set("NATIVE_PROGRESS_BACKUP", "12", "Native Engine");
    // The text, maximum and position that are published land in the thread progress variables
    // checked below.
    host.Publish("C:\\A\\file", 1, 1000, 12);
    return kOutcomeDone;
  };
  Start({"Create Folder|C:\\A"}).StepAll();
  EXPECT_EQ(answer, BoxAnswer::kYesToAll);
  EXPECT_EQ(owner, 4242);
  EXPECT_EQ(shownText, "Overwrite?|Setup|o");
  // The taskbar shows paused (the question) or the error state (the error box) while each waits.
  EXPECT_EQ(attention, (std::vector<std::string>{"on", "box", "off", "on error", "box", "off error"}));
  EXPECT_EQ(message, "General setup failure");
  EXPECT_EQ(store.Get("NATIVE_PROGRESS_BACKUP"), "12");
  EXPECT_EQ(store.Get(script::kThProgress), "12");
  EXPECT_EQ(store.Get(script::kThMax), "1000");
  EXPECT_EQ(store.Get(script::kThProgressText), "C:\\A\\file");
}

TEST_F(Commands, QuestionWithoutABoxAnswersCancel) {
  BoxAnswer answer = BoxAnswer::kYes;
  onApply = [&](ApplyHost& host, NativeState&, const ApplyRequest&) {
    // No box service is given here, so Ask cannot show the question.
    answer = host.Ask(BoxKind::kError, "Retry?", "Setup");
    return kOutcomeDone;
  };
  Start({"Create Folder|C:\\A"}).StepAll();
  EXPECT_EQ(answer, BoxAnswer::kCancel);
}

// A journal that counts commits; its rollback does nothing and reports success.
class CountingJournal : public RunJournal {
 public:
  explicit CountingJournal(int& commits) : commits_(commits) {}
  bool RollBack(const std::function<void(std::string_view)>&) override { return true; }
  void Commit() override { ++commits_; }

 private:
  // A reference to the test's counter, which must outlive the journal.
  int& commits_;
};

TEST_F(Commands, JournalIsCommittedWhenTheRunEnds) {
  int commits = 0;
  std::shared_ptr<Machine> journaled = std::make_shared<FakeMachine>();
  Machine* appliedOn = nullptr;
  services.makeJournal = [&](std::shared_ptr<Machine> real, script::ScriptRun&) {
    // makeJournal is handed the fixture's real machine and returns the wrapper that commands apply
    // to.
    EXPECT_EQ(real, machine);
    return JournaledMachine{journaled, std::make_shared<CountingJournal>(commits)};
  };
  // runApply records which machine the apply ran against.
  services.runApply = [&](ApplyHost&, NativeState&, Machine& m, const ApplyRequest&) {
    appliedOn = &m;
    return kOutcomeDone;
  };
  Start({"Create Folder|C:\\A", "Create Folder|C:\\B"}).StepAll();
  EXPECT_EQ(appliedOn, journaled.get());
  // Finished commands do not commit the journal; only the end of the run does, once.
  EXPECT_EQ(commits, 0);
  // Destroying the run ends it and commits the journal.
  run.reset();
  EXPECT_EQ(commits, 1);
}

// One source-check case: the MAINTENANCE value, silent mode, the files that exist, the folder the
// browse prompt returns (nullopt means the user cancels), and then whether the command is applied,
// the data folder it ends with, and whether the user was asked.
struct SourceCase {
  const char* label;
  const char* maintenance;
  bool silent;
  std::vector<std::string> files;
  std::optional<std::string> browse;
  bool applied;
  std::string dataFolder;
  bool asked;
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.label; }

class SourceCheck : public NativeRunFixture, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceCheck, BeforeAnImmediateFileCommand) {
  const SourceCase& c = GetParam();
  store.Set("MAINTENANCE", c.maintenance);
  store.Set("ABORTONERROR", "TRUE");
  environment.silent = c.silent;
  for (const std::string& file : c.files) host.AddFile(file);
  host.browseAnswer = c.browse;
  // The second argument is the file table that Install Files reads.
  Start({"Install Files|a|b|C:\\App"}, {"11111111", "0"}).StepAll();
  EXPECT_EQ(!seen.empty(), c.applied);
  EXPECT_EQ(State().dataFolder, c.dataFolder);
  EXPECT_EQ(!host.browsePrompts.empty(), c.asked);
  if (!c.applied) {
    // When no sources are found, the command is not applied and LASTERROR gets the missing-sources
    // text.
    EXPECT_EQ(store.Get("LASTERROR"), "Original setup sources required to complete operation, sources not found");
    // Under ABORTONERROR the run ends, with the code of CANCEL, as "Apply Changes" reports it.
    EXPECT_TRUE(run->Run().EndRequested());
    EXPECT_EQ(run->Run().ExitCode(), 1602);
  }
}

TEST_F(Commands, MissingHeaderComesBeforeTheSourceCheck) {
  store.Set("MAINTENANCE", "TRUE");
  environment.silent = true;
  // With this file table the command throws a ScriptError before the source check runs, so
  // LASTERROR is never written.
  Start({"Install Files|a|b|C:\\App"}, {"11111111", "1"});
  EXPECT_THROW(run->Step(0), script::ScriptError);
  EXPECT_FALSE(store.Exists("LASTERROR"));
}

// A file with this name marks a folder as holding the setup sources; the cases put it in the data
// folder or in a folder the user picks.
const std::string kMarker = "{AAAAAAAA-0000-0000-0000-000000000001}";

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceCheck,
    ::testing::Values(
        SourceCase{"MarkerInDataFolder",
                   "TRUE",
                   false,
                   {"C:\\media\\data\\" + kMarker},
                   "C:\\x",
                   true,
                   "C:\\media\\data\\",
                   false},
        SourceCase{"FirstInstallDoesNotAsk", "FALSE", false, {}, "C:\\x", true, "C:\\media\\data\\", false},
        SourceCase{"SilentMaintenanceFails", "TRUE", true, {}, "C:\\src", false, "C:\\media\\data\\", false},
        SourceCase{"UserCancels", "TRUE", false, {}, std::nullopt, false, "C:\\media\\data\\", true},
        SourceCase{
            "ChosenFolderHoldsTheMarker", "TRUE", false, {"C:\\src\\" + kMarker}, "C:\\src", true, "C:\\src\\", true},
        SourceCase{"ChosenFolderHoldsDataWithTheMarker",
                   "TRUE",
                   false,
                   {"C:\\src\\data\\" + kMarker},
                   "C:\\src",
                   true,
                   "C:\\src\\data\\",
                   true}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.label); });

// Keys in both views: "Software\\Orbelle" with the values Name and Other and the sub-key "Sub".
class DeleteRegistry : public NativeRunFixture {
 protected:
  DeleteRegistry() {
    // NOTHING expands to an empty key, for the no-op case.
    store.Set("KEY", "Software\\Orbelle");
    store.Set("NOTHING", "");
    for (const char* mode : {"Win32", "x64"}) {
      // Both registry views get the same keys, so each test can tell which view a delete reached.
      machine->SetBitness(mode);
      for (const char* name : {"Name", "Other"}) {
        (void)machine->WriteValue(RegistryRoot::kLocalMachine, "Software\\Orbelle", name, {regtype::kString, "v"});
      }
      (void)machine->WriteValue(RegistryRoot::kLocalMachine, "Software\\Orbelle\\Sub", "", {regtype::kString, "s"});
      (void)machine->WriteValue(RegistryRoot::kCurrentUser, "Software\\Orbelle", "Name", {regtype::kString, "v"});
    }
    // Tests start in the 32-bit view.
    machine->SetBitness("Win32");
  }

  bool Has(RegistryRoot root, const char* key, bool view64) { return machine->HasKey(root, key, view64); }
  bool HasValue(const char* name, bool view64) {
    return machine->Value(RegistryRoot::kLocalMachine, "Software\\Orbelle", name, view64).has_value();
  }
};

TEST_F(DeleteRegistry, DeletesTheValueOfAnExistingKeyInTheModesView) {
  // The first delete runs in the Win32 view. After Set 64 Bit Mode, the second delete runs in the
  // x64 view, so each view loses a different value.
  Start({"Delete Registry|2|$KEY$|Name|FALSE", "Set 64 Bit Mode|FALSE|FALSE|TRUE", "Delete Registry|2|$KEY$|Other|"})
      .StepAll();
  EXPECT_FALSE(HasValue("Name", false));
  EXPECT_TRUE(HasValue("Other", false));
  EXPECT_TRUE(HasValue("Name", true));
  EXPECT_FALSE(HasValue("Other", true));
}

TEST_F(DeleteRegistry, KeyGoesWithItsSubKeysOnlyIn64BitMode) {
  // In 32-bit mode the delete of the key is refused while it still has its sub-key, and the
  // sub-key delete then succeeds; the doubled backslash in the script text reads as one separator.
  Start({"Delete Registry|2|$KEY$||TRUE", "Delete Registry|2|$KEY$\\\\Sub||TRUE"}).StepAll();
  EXPECT_FALSE(Has(RegistryRoot::kLocalMachine, "Software\\Orbelle\\Sub", false));
  EXPECT_TRUE(Has(RegistryRoot::kLocalMachine, "Software\\Orbelle", false)) << "it had a sub-key when asked";
  // In 64-bit mode the same delete removes the key together with Sub, but leaves the current-user
  // key of the same name.
  Start({"Set 64 Bit Mode|FALSE|FALSE|TRUE", "Delete Registry|2|$KEY$||TRUE"}).StepAll();
  EXPECT_FALSE(Has(RegistryRoot::kLocalMachine, "Software\\Orbelle", true));
  EXPECT_FALSE(Has(RegistryRoot::kLocalMachine, "Software\\Orbelle\\Sub", true));
  EXPECT_TRUE(Has(RegistryRoot::kCurrentUser, "Software\\Orbelle", true));
}

TEST_F(DeleteRegistry, EmptyKeyOrUnknownRootChangesNothing) {
  // The snapshot comparison shows that an empty key, root 7 and an empty root all leave the whole
  // machine untouched.
  const std::string before = machine->Snapshot();
  Start({"Delete Registry|2|$NOTHING$|Name|TRUE", "Delete Registry|2|$NOTHING$||FALSE",
         "Delete Registry|7|$KEY$|Name|TRUE", "Delete Registry||$KEY$|Name|TRUE"})
      .StepAll();
  EXPECT_EQ(machine->Snapshot(), before);
}

TEST_F(DeleteRegistry, ActsOutsideNativeModeToo) {
  store.Set("NATIVE_ENGINE", "FALSE");
  // Even with NATIVE_ENGINE FALSE, the delete acts on the machine at once.
  Start({"Delete Registry|1|$KEY$|Name|FALSE"}).StepAll();
  EXPECT_FALSE(machine->Value(RegistryRoot::kCurrentUser, "Software\\Orbelle", "Name", false).has_value());
}

TEST_F(Commands, Set64BitModeLastTrueFlagWins) {
  struct Case {
    const char* flags;
    const char* before;
    const char* after;
  };
  // The first flag selects Win32 and the second or third selects x64; a later TRUE flag overrides
  // an earlier one, and all FALSE keeps the mode the run had.
  for (const Case& c : {Case{"TRUE|FALSE|FALSE", "x64", "Win32"}, Case{"FALSE|FALSE|TRUE", "Win32", "x64"},
                        Case{"TRUE|FALSE|TRUE", "Win32", "x64"}, Case{"FALSE|TRUE|FALSE", "Win32", "x64"},
                        Case{"TRUE|TRUE|FALSE", "Win32", "x64"}, Case{"FALSE|FALSE|FALSE", "x64", "x64"},
                        Case{"FALSE|FALSE|FALSE", "Win32", "Win32"}}) {
    Start({std::string("Set 64 Bit Mode|") + c.flags});
    // The mode is set after Start, so each case begins from its own before value.
    run->Run().SetBitnessMode(c.before);
    run->StepAll();
    EXPECT_EQ(run->Run().BitnessMode(), c.after) << c.flags << " from " << c.before;
  }
}

TEST_F(Commands, NativeLoggingOpensItsLogOnTheRunsMachine) {
  machine->AddFolder("C:\\logs");
  Start({"Create Folder|C:\\A"});
  const auto& assign = run->Run().Hooks().assignNativeLogging;
  // assignNativeLogging returns the new log base when it opens the log, and creates the elements
  // log on the run's machine.
  EXPECT_EQ(assign(run->Run(), "", "C:\\logs\\demo"), "C:\\logs\\demo");
  EXPECT_NE(machine->FindFile("C:\\logs\\demo.native.elements.log"), nullptr);
  // A base in a folder that does not exist cannot be opened, so the result is empty.
  EXPECT_EQ(assign(run->Run(), "C:\\logs\\demo", "C:\\missing\\demo"), "") << "a log that cannot be opened";
}

}  // namespace
}  // namespace vantrel::native::testing
