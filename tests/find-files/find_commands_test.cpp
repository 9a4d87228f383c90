// "Find All Files" and "Delete Files Recursive" in a script run over an in-memory tree: the list
// text, the worker's progress reports, the file-system redirection of the worker, cancellation and
// its outcomes, a worker that fails or never stops, and the refusals of the delete command.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "fake_file_search_system.h"
#include "find_command_runner.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/script_error.h"
#include "vantrel/script/testing/captured_log.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/gate.h"

namespace vantrel::script::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class FindCommandsTest : public ::testing::Test {
 protected:
  FindCommandsTest() {
    fs->AddFolder(R"(C:\t)");
    fs->AddFolder(R"(C:\t\a)");
    fs->AddFile(R"(C:\t\a\one.txt)");
    fs->AddFolder(R"(C:\t\b)");
    fs->AddFile(R"(C:\t\b\two words.txt)");
    fs->AddFile(R"(C:\t\top.txt)");
    store.Set("DIR", R"(C:\t)");
    store.Set(kAbortOnError, "FALSE");
    store.Set(kAbortedOnError, "FALSE");
  }

  void Run(const std::vector<std::string>& commands, RunHooks hooks = {}, bool silent = false) {
    FindCommandRun run(commands, store, host, fs, std::move(hooks), silent);
    run.StepAll();
    ended = run.Run().EndRequested();
  }
  std::string Get(std::string_view name) const { return store.Get(name); }

  static constexpr std::string_view kAbortOnError = "ABORTONERROR";
  static constexpr std::string_view kAbortedOnError = "ABORTEDONERROR";

  std::shared_ptr<FakeFileSearchSystem> fs = std::make_shared<FakeFileSearchSystem>();
  TVariableManager store;
  FakeRunHost host;
  bool ended = false;
};

TEST_F(FindCommandsTest, StoresTheListWithQuotedPathsAndReportsProgress) {
  Run({R"(Find All Files|$DIR$\\*.txt|TRUE|TRUE|$FILES$)", R"(Find All Files|$DIR$\*.txt|FALSE|FALSE|TOP)",
       R"(Find All Files|C:\missing\*|TRUE|TRUE|NONE)"});
  EXPECT_EQ(Get("FILES"), R"(C:\t\a\one.txt|C:\t\a|"C:\t\b\two words.txt"|C:\t\b|C:\t\top.txt)");
  EXPECT_EQ(Get("TOP"), R"(C:\t\top.txt)");
  EXPECT_TRUE(store.Exists("NONE"));
  EXPECT_EQ(Get("NONE"), "");
  EXPECT_EQ(Get(kThFinished), "TRUE");
  EXPECT_EQ(Get(kThCancelled), "FALSE");
  // The last search visited one folder and found no file: counter 1 of 100, the status line
  // cleared when the search started.
  EXPECT_EQ(Get(kThProgress), "1");
  EXPECT_EQ(Get(kThMax), "100");
  EXPECT_EQ(Get(kThProgressText), "");
  EXPECT_FALSE(Get(kLastDelegateTick).empty());
  EXPECT_EQ(Get(kAbortedOnError), "FALSE");
  EXPECT_THAT(host.boxes, IsEmpty());
}

TEST_F(FindCommandsTest, TheCounterCountsFoldersAndTheStatusLineShowsTheLastFile) {
  Run({R"(Find All Files|C:\t\*|TRUE|FALSE|FILES)"});
  EXPECT_EQ(Get(kThProgress), "3");
  EXPECT_EQ(Get(kThProgressText), R"(C:\t\top.txt)");
}

TEST_F(FindCommandsTest, TheWorkerSwitchesRedirectionOffOnlyOutsideWin32Mode) {
  std::vector<int> scopes;
  fs->onList = [&](const std::string&) { scopes.push_back(host.redirectionScopes.load()); };
  {
    FindCommandRun run({R"(Find All Files|C:\t\*|FALSE|FALSE|A)", R"(Find All Files|C:\t\*|FALSE|FALSE|B)"}, store,
                       host, fs);
    run.Step(0);
    run.Run().SetBitnessMode(kBitnessX64);
    run.Step(1);
  }
  EXPECT_THAT(scopes, ElementsAre(0, 1));
  EXPECT_EQ(host.redirectionScopes.load(), 0);
}

// The worker is held in folder b until the main thread has passed the user's cancel on.
class FindCancelTest : public FindCommandsTest {
 protected:
  FindCancelTest() {
    fs->onList = [this](const std::string& folder) {
      if (folder == R"(C:\t\b\)") gate.Wait();
    };
    host.onMessage = [this] {
      if (++messages == 1) {
        gate.WaitReached();  // the worker has published its last sign of life
        store.Set(kLastDelegateTick, "4242");
        store.Set(kIsCancelled, "TRUE");
      } else {
        gate.Open();  // the previous wait step has requested the stop
      }
    };
  }

  Gate gate;
  int messages = 0;
};

TEST_F(FindCancelTest, ACancelStopsTheSearchAndMarksTheRunAbortedOnError) {
  Run({R"(Find All Files|C:\t\*|TRUE|TRUE|FILES)"});
  EXPECT_EQ(Get("FILES"), R"(C:\t\a\one.txt|C:\t\a)");
  EXPECT_EQ(Get(kLastActiveTick), "4242");
  EXPECT_EQ(Get(kAbortedOnError), "TRUE");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Setup cancelled");
  EXPECT_FALSE(ended);
}

TEST_F(FindCancelTest, UnderAbortOnErrorTheCancelEndsTheRunWithRollback) {
  store.Set(kAbortOnError, "TRUE");
  int rollbacks = 0;
  RunHooks hooks;
  hooks.rollback = [&](ScriptRun&) { ++rollbacks; };
  Run({R"(Find All Files|C:\t\*|TRUE|TRUE|FILES)"}, std::move(hooks));
  EXPECT_TRUE(ended);
  EXPECT_EQ(rollbacks, 1);
  EXPECT_EQ(Get(kAbortedOnError), "TRUE");
  EXPECT_EQ(Get("FILES"), "");
}

// The cancel reaches a search that has nothing left to look at (it is held in its only folder, which
// holds no file): the list is complete, so the search is not a cancelled one.
TEST_F(FindCancelTest, ASearchThatCompletesDespiteTheCancelIsNotCancelled) {
  fs->AddFolder(R"(C:\empty)");
  fs->onList = [this](const std::string&) { gate.Wait(); };
  Run({R"(Find All Files|C:\empty\*|TRUE|TRUE|FILES)"});
  EXPECT_TRUE(store.Exists("FILES"));
  EXPECT_EQ(Get(kThCancelled), "TRUE") << "the cancel was passed on";
  EXPECT_EQ(Get(kAbortedOnError), "FALSE");
  EXPECT_THAT(host.boxes, IsEmpty());
}

TEST_F(FindCancelTest, AnEarlierAbortShowsNoSecondMessage) {
  store.Set(kAbortedOnError, "TRUE");
  Run({R"(Find All Files|C:\t\*|TRUE|TRUE|FILES)"});
  EXPECT_THAT(host.boxes, IsEmpty());
}

TEST_F(FindCommandsTest, ASilentRunCancelsWithoutMessage) {
  store.Set(kIsCancelled, "TRUE");
  // Held until the stop request has been made (it sets the watchdog's reference point first).
  fs->onList = [this](const std::string&) {
    while (store.Get(kLastActiveTick).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  Run({R"(Find All Files|C:\t\*|TRUE|TRUE|FILES)"}, {}, true);
  EXPECT_EQ(Get(kAbortedOnError), "TRUE");
  EXPECT_THAT(host.boxes, IsEmpty());
}

TEST_F(FindCommandsTest, AFailingSearchFailsTheCommand) {
  fs->onList = [](const std::string&) { throw std::runtime_error("no memory for the listing"); };
  FindCommandRun run({R"(Find All Files|C:\t\*|TRUE|TRUE|FILES)"}, store, host, fs);
  try {
    run.Step(0);
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_THAT(error.what(), HasSubstr("no memory for the listing"));
  }
}

TEST(FindAllFilesGiveUp, ASearchThatStaysSilentAfterTheStopIsLeftRunningWithWhatItOwns) {
  // The abandoned worker still writes to the store and wakes the host after the command: both live
  // for the process, as the engine's do (never destroyed, so not even at exit).
  static TVariableManager& store = *new TVariableManager;
  static FakeRunHost& host = *new FakeRunHost;
  auto fs = std::make_shared<FakeFileSearchSystem>();
  fs->AddFolder(R"(C:\t)");
  auto gate = std::make_shared<Gate>();
  fs->onList = [gate](const std::string&) { gate->Wait(); };
  store.Set("FILES", "before");
  host.onMessage = [] { store.Set(kIsCancelled, "TRUE"); };
  CapturedLog log;
  {
    FindCommandRun run({R"(Find All Files|C:\t\*|TRUE|TRUE|FILES)"}, store, host, fs, {}, false,
                       std::chrono::milliseconds(100));
    run.Step(0);
  }
  gate->Open();
  // Let it end before the process does, so that it never runs into the test framework's exit.
  for (int i = 0; i < 5000 && store.Get(kThFinished) != "TRUE"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(store.Get(kThFinished), "TRUE");
  EXPECT_EQ(store.Get("FILES"), "before");
  EXPECT_EQ(store.Get("ABORTEDONERROR"), "TRUE");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_THAT(log.lines[0], HasSubstr("left running"));
}

TEST_F(FindCommandsTest, DeleteRefusesRootsAndRelativePathsWithALogLineAndNoChange) {
  CapturedLog log;
  Run({"Delete Files Recursive|", R"(Delete Files Recursive|C:\*.*)", "Delete Files Recursive|*.txt",
       R"(Delete Files Recursive|t\*.*)"});
  EXPECT_THAT(fs->changes, IsEmpty());
  EXPECT_THAT(fs->listed, IsEmpty());
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[0], R"(      Delete Files Recursive refused "": the path is empty)");
  EXPECT_EQ(log.lines[1], R"(      Delete Files Recursive refused "C:\*.*": the folder is a drive or share root)");
  EXPECT_THAT(log.lines[2], HasSubstr("no folder"));
  EXPECT_THAT(log.lines[3], HasSubstr("not a full path"));
}

TEST_F(FindCommandsTest, DeleteEmptiesTheTreeAndLogsWhatRemains) {
  fs->Lock(R"(C:\t\b\two words.txt)");
  CapturedLog log;
  Run({R"(Delete Files Recursive|$DIR$\*.*)"});
  EXPECT_FALSE(fs->Exists(R"(C:\t\a)"));
  EXPECT_FALSE(fs->Exists(R"(C:\t\top.txt)"));
  EXPECT_TRUE(fs->Exists(R"(C:\t\b\two words.txt)"));
  EXPECT_TRUE(fs->Exists(R"(C:\t)"));
  EXPECT_THAT(log.lines, ElementsAre(R"(      Delete Files Recursive "C:\t\*.*": 2 entries remain)"));
}

}  // namespace
}  // namespace vantrel::script::testing
