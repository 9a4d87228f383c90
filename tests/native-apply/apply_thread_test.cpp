// The apply thread's requests: the deferred apply over the change set (order, bitness, progress
// maximum, what a failing or throwing record leaves), the immediate apply, and the rollback
// through the run's journal or, without one, through the undo log.

#include <gtest/gtest.h>

#include <algorithm>

#include "apply_fixture.h"

namespace vantrel::native {
namespace {

constexpr const char* kKey = "Software\\Vantrel";

// The root is a parameter so the tests can pass roots that make a record throw, such as "9" or
// "x".
std::vector<std::string> Registry(std::string root, std::string name, std::string data) {
  return {"FALSE", std::move(root), kKey, std::move(name), std::move(data), "STRING"};
}

class ApplyThread : public ApplyFixture {
 protected:
  // This only looks under HKEY_LOCAL_MACHINE, where root "2" writes.
  bool Has(std::string_view name, bool view64 = false) {
    return Value(kKey, name, view64, RegistryRoot::kLocalMachine).has_value();
  }
};

TEST_F(ApplyThread, DeferredApplyRunsTheChangeSetInOrderEachRecordInItsOwnBitness) {
  // Record One runs as Win32 and Two as x64. The zero-weight shortcut adds nothing to the 1024
  // total.
  Record("Write Registry", Registry("2", "One", "1"), 512);
  Record("Write Registry", Registry("2", "Two", "2"), 512, "x64");
  Record("Advertised Shortcut", {}, 0);
  state.progressMaximum = 777;

  EXPECT_EQ(Request("DELAYEDINSTALL"), kOutcomeDone);

  EXPECT_EQ(state.outcome, kOutcomeDone);
  EXPECT_TRUE(Has("One"));
  EXPECT_TRUE(Has("Two", true));
  EXPECT_FALSE(Has("Two", false));
  EXPECT_EQ(host.lines.front(), "      <NATIVE DELAYEDINSTALL>");
  EXPECT_EQ(host.lines.back(), "      </NATIVE DELAYEDINSTALL>");
  // A record with no values still gets its own opening and closing log lines.
  EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), "        </Advertised Shortcut>"), 1);
  // The bar's maximum is the recorded weight while the change set runs, and is given back after.
  ASSERT_EQ(host.published.size(), 2u);
  // There are two published steps at 512 each. The bar's maximum is the recorded total, 512 + 512
  // = 1024, and the final position reaches it.
  EXPECT_EQ(host.published[0].maximum, 1024);
  EXPECT_EQ(host.published[1].position, 1024);
  EXPECT_EQ(state.progressMaximum, 777u);
  // After the per-record bitness switches, the machine is set back to Win32.
  EXPECT_EQ(machine.bitness, "Win32");
}

TEST_F(ApplyThread, ARecordThatThrowsEndsTheDeferredApplyWithAGeneralFailureAndTouchesNothingAfterIt) {
  Record("Write Registry", Registry("2", "One", "1"), 512);
  // The throw stops the walk at record two: One stays written, and Three's opening line never
  // appears.
  Record("Write Registry", Registry("9", "Two", "2"), 512, "x64");  // no such root: the record throws
  Record("Write Registry", Registry("2", "Three", "3"), 512);
  state.progressMaximum = 777;

  EXPECT_EQ(Request("DELAYEDINSTALL"), kOutcomeUnexpected);

  EXPECT_EQ(state.outcome, kOutcomeUnexpected);
  EXPECT_EQ(state.lastError, "General setup failure");
  EXPECT_TRUE(Has("One"));
  EXPECT_FALSE(Has("Three"));
  EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), "        <Write Registry>"), 2);
  EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), "      </NATIVE DELAYEDINSTALL>"), 0);
  // Even after a throw, the progress maximum and the machine bitness are given back.
  EXPECT_EQ(state.progressMaximum, 777u);
  EXPECT_EQ(machine.bitness, "Win32");
}

TEST_F(ApplyThread, AnAbortedRecordEndsTheDeferredApplyWithOutcomeZero) {
  Record("Write Registry", Registry("2", "One", "1"), 512);
  Record("Write Registry", Registry("2", "Two", "2"), 512);
  // With NATIVE_ERROR set to ABORT, the failed first write ends the whole request without asking,
  // so neither value is written.
  host.variables["NATIVE_ERROR"] = "ABORT";
  machine.FailNext(kKey, kErrorAccessDenied);

  EXPECT_EQ(Request("DELAYEDINSTALL"), kOutcomeFailed);

  // An abort leaves lastError empty and sets the cancel flag instead.
  EXPECT_EQ(state.lastError, "");
  EXPECT_EQ(host.variables["ZEPH_IsCancelled"], "TRUE");
  EXPECT_FALSE(Has("One"));
  EXPECT_FALSE(Has("Two"));
  EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), "      </NATIVE DELAYEDINSTALL>"), 0);
}

TEST_F(ApplyThread, AnImmediateRecordThatThrowsIsAnUnexpectedError) {
  state.lastError = "from the last request";
  // The throw replaces the previous request's lastError. The log still opens with "<NATIVE
  // INSTALL>".
  EXPECT_EQ(Immediate("Write Registry", Registry("x", "One", "1")), kOutcomeUnexpected);
  EXPECT_EQ(state.lastError, "General setup failure");
  EXPECT_EQ(host.lines.front(), "      <NATIVE INSTALL>");
  EXPECT_EQ(Immediate("Write Registry", Registry("2", "One", "1")), kOutcomeDone);
  // A following successful request clears lastError.
  EXPECT_EQ(state.lastError, "");
}

// A journal that restores what it was given, and says whether all of it came back.
class ScriptedJournal : public RunJournal {
 public:
  std::vector<std::string> steps;
  bool restores = true;
  // The callback gets each step's description in order, then the call reports whether everything
  // was restored.
  bool RollBack(const std::function<void(std::string_view)>& step) override {
    for (const std::string& description : steps) step(description);
    return restores;
  }
  void Commit() override {}
  // When counted is false, this reports 0 pending changes, which the rollback cannot use to size
  // its bar.
  std::uint64_t PendingChanges() const override { return counted ? steps.size() : 0; }
  bool counted = true;
};

class Rollback : public ApplyFixture {
 protected:
  Rollback() {
    journal = std::make_shared<ScriptedJournal>();
    // Three steps, so a counted rollback uses a maximum of 3.
    journal->steps = {"C:\\App\\b.dll", "C:\\App\\a.dll", "HKEY_LOCAL_MACHINE\\Software\\Vantrel\\Name"};
    state.journal = journal;
    // These values exist only to check that a rollback drops this run's undo records and gives
    // back the bar's maximum and NATIVE_PROGRESS.
    state.pendingUndo = {{"Delete File", "C:\\App\\a.dll", "1024", "Win32"}};
    state.progressMaximum = 9000;
    host.variables["NATIVE_PROGRESS"] = "5000";
  }
  std::shared_ptr<ScriptedJournal> journal;
};

TEST_F(Rollback, RestoresThroughTheJournalWithTheBarRunningBackAndDropsThisRunsUndoRecords) {
  host.stop = [] { return true; };  // a cancel does not stop a rollback
  EXPECT_EQ(Request("ROLLBACK"), kOutcomeDone);

  std::vector<std::int64_t> positions;
  for (const auto& progress : host.published) {
    EXPECT_EQ(progress.maximum, 3);
    positions.push_back(progress.position);
  }
  // Each step moves the bar down one from the pending count: 3 - 1 = 2, then 1, then 0.
  EXPECT_EQ(positions, (std::vector<std::int64_t>{2, 1, 0}));
  EXPECT_EQ(host.published[1].text, "C:\\App\\a.dll");
  EXPECT_EQ(host.lines, (std::vector<std::string>{"      <NATIVE ROLLBACK>", "        < C:\\App\\b.dll >",
                                                  "        < C:\\App\\a.dll >",
                                                  "        < HKEY_LOCAL_MACHINE\\Software\\Vantrel\\Name >",
                                                  "      </NATIVE ROLLBACK>"}));
  EXPECT_TRUE(state.pendingUndo.empty());
  // After the rollback, the bar's earlier position and maximum are given back.
  EXPECT_EQ(host.variables["NATIVE_PROGRESS"], "5000");
  EXPECT_EQ(state.progressMaximum, 9000u);
}

TEST_F(Rollback, AJournalThatCannotCountItsChangesLeavesTheBarWhereTheInstallStopped) {
  journal->counted = false;
  EXPECT_EQ(Request("ROLLBACK"), kOutcomeDone);
  // There is still one publish per step, but each one repeats the stopped install's 5000 of 9000.
  ASSERT_EQ(host.published.size(), 3u);
  for (const auto& progress : host.published) {
    EXPECT_EQ(progress.maximum, 9000);
    EXPECT_EQ(progress.position, 5000);
  }
}

TEST_F(Rollback, APartialRollbackIsLoggedAndNeverReportedAsSuccess) {
  journal->restores = false;
  EXPECT_EQ(Request("ROLLBACK"), kOutcomeFailed);
  EXPECT_EQ(state.outcome, kOutcomeFailed);
  EXPECT_NE(state.lastError, "");
  const auto closing = std::find(host.lines.begin(), host.lines.end(), "      </NATIVE ROLLBACK>");
  ASSERT_NE(closing, host.lines.end());
  // The failure text is logged as the last line before the closing tag.
  EXPECT_EQ(*(closing - 1), "        < " + state.lastError + " >");
  // The undo records are dropped even when the rollback is only partial.
  EXPECT_TRUE(state.pendingUndo.empty());
}

TEST_F(Rollback, WithoutAJournalTheUndoLogIsUndoneWithTheBarCountingDown) {
  state.journal.reset();
  state.pendingUndo.clear();
  // This write leaves a Delete Registry undo record, which the journal-less rollback replays.
  ASSERT_EQ(Immediate("Write Registry", Registry("2", "One", "1")), kOutcomeDone);
  host.published.clear();

  EXPECT_EQ(Request("ROLLBACK"), kOutcomeDone);

  EXPECT_FALSE(Value(kKey, "One", false, RegistryRoot::kLocalMachine).has_value());
  ASSERT_FALSE(host.published.empty());
  const auto& last = host.published.back();
  EXPECT_GT(last.maximum, 0);
  // Undoing the log counts the bar down to 0 against a maximum above 0; the run's own maximum of
  // 9000 comes back afterwards.
  EXPECT_EQ(last.position, 0);
  EXPECT_EQ(state.progressMaximum, 9000u);
}

}  // namespace
}  // namespace vantrel::native
