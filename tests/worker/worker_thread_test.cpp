// The owner of worker threads and the main thread's wait for them: finishing and failing workers,
// the cancel passed on once, the liveness rule after a stop request (a worker that keeps
// publishing is waited for, a silent one is given up on and runs on safely, one that opted out is
// never given up on), and synchronised calls in silent and interactive waits and after the wait.
//
// Watchdog intervals are short here; the bounds on elapsed time are generous, so that a loaded
// machine does not fail them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <thread>

#include "vantrel/script/command_context.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/gate.h"
#include "vantrel/script/testing/test_script.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kInterval = 100ms;

// Publishes like a worker does: renews the liveness tick.
void Publish(TVariableManager& store, RunHost& host) { PublishProgress(store, host.TickCount(), "", 0, 100, 50); }

// A worker given up on still runs when the test ends; it must end before the test program does.
void WaitUntilFinished(const WorkerChannel& channel) {
  for (int i = 0; i < 10000 && !channel.Finished(); ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(channel.Finished());
}

class WorkerThreadTest : public ::testing::TestWithParam<bool> {
 protected:
  WorkerThreadTest() {
    environment.silent = GetParam();
    environment.workerWatchdogInterval = kInterval;
    store.Set(kIsCancelled, "FALSE");
    store.Set(kLastDelegateTick, "4242");
    store.Set(kLastActiveTick, "1");
  }

  bool Silent() const { return environment.silent; }
  WaitResult Wait(WorkerThread& worker) {
    ScriptRun run(script, store, host, environment, hooks);
    return worker.Wait(run);
  }

  CompiledScript script = MakeScript(std::vector<std::string>{});
  RunEnvironment environment;
  RunHooks hooks;
  // The store and host of a real run live for the process; these outlive every worker a test
  // starts, because each test waits for its workers' end.
  TVariableManager store;
  FakeRunHost host;
};

TEST_P(WorkerThreadTest, AWorkerThatEndsOrFailsIsFinishedAndKeepsItsFailure) {
  const struct {
    const char* name;
    std::function<void()> body;
    std::optional<std::string> failure;
  } cases[] = {
      {"Returns", [] { std::this_thread::sleep_for(20ms); }, std::nullopt},
      {"ThrowsAnError", [] { throw std::runtime_error("disk gone"); }, "disk gone"},
      {"ThrowsSomethingElse", [] { throw 7; }, "an exception of unknown type"},
  };
  for (const auto& c : cases) {
    WorkerThread worker(host, store);
    worker.Start([&c](WorkerChannel&) { c.body(); });
    const WaitResult result = Wait(worker);
    EXPECT_TRUE(result.finished) << c.name;
    EXPECT_FALSE(result.GivenUp()) << c.name;
    EXPECT_FALSE(result.stopRequested) << c.name;
    EXPECT_EQ(worker.Failure(), c.failure) << c.name;
  }
  EXPECT_EQ(store.Get(kLastActiveTick), "1");
  EXPECT_EQ(host.handleOneMessageCalls > 0, !Silent());
}

// The cancel reaches the worker as a stop request, and the worker's sign of life at that moment
// becomes the watchdog's reference point: copied once, so a publication within the first interval
// does not move it.
TEST_P(WorkerThreadTest, TheCancelStopsTheWorkerAndItsLastSignOfLifeBecomesTheReferencePoint) {
  WorkerThread worker(host, store);
  worker.Start([this](WorkerChannel& channel) {
    while (!channel.StopRequested()) std::this_thread::sleep_for(1ms);
    store.Set(kLastDelegateTick, "5000");
    // Makes the wait take another step before the worker ends.
    (void)channel.Synchronize([] {});
    std::this_thread::sleep_for(kInterval / 4);
  });
  std::this_thread::sleep_for(20ms);
  store.Set(kIsCancelled, "TRUE");
  const WaitResult result = Wait(worker);
  EXPECT_TRUE(result.finished);
  EXPECT_TRUE(result.stopRequested);
  EXPECT_EQ(store.Get(kLastActiveTick), "4242");
  EXPECT_EQ(store.Get(kIsCancelled), "TRUE");
}

// Ignoring the stop but publishing every few milliseconds for many watchdog intervals: waited for
// to its end, and the reference point follows its publications.
TEST_P(WorkerThreadTest, AWorkerThatKeepsPublishingAfterTheStopIsWaitedFor) {
  store.Set(kIsCancelled, "TRUE");
  WorkerThread worker(host, store);
  worker.Start([this](WorkerChannel&) {
    const auto until = Clock::now() + 8 * kInterval;
    while (Clock::now() < until) {
      Publish(store, host);
      std::this_thread::sleep_for(5ms);
    }
  });
  const auto start = Clock::now();
  const WaitResult result = Wait(worker);
  EXPECT_TRUE(result.finished);
  EXPECT_TRUE(result.stopRequested);
  EXPECT_GE(Clock::now() - start, 8 * kInterval);
  EXPECT_NE(store.Get(kLastActiveTick), "4242");
}

// Ignoring the stop and publishing nothing: given up on after one silent interval, left running
// with what it owns (the signals and its channel), and a synchronised call it makes afterwards is
// not run and does not block it.
TEST_P(WorkerThreadTest, AWorkerThatStaysSilentAfterTheStopIsGivenUpOnAndRunsOnSafely) {
  store.Set(kIsCancelled, "TRUE");
  auto release = std::make_shared<Gate>();
  auto lateCall = std::make_shared<std::atomic<int>>(-1);
  std::shared_ptr<WorkerChannel> channel;
  const auto start = Clock::now();
  WaitResult result;
  {
    WorkerThread worker(host, store);
    channel = worker.Channel();
    worker.Start([release, lateCall](WorkerChannel& self) {
      release->WaitFor(60s);
      *lateCall = self.Synchronize([] { ADD_FAILURE() << "a call after the wait ended was run"; }) ? 1 : 0;
    });
    result = Wait(worker);
  }
  const auto waited = Clock::now() - start;
  EXPECT_FALSE(result.finished);
  EXPECT_TRUE(result.GivenUp());
  EXPECT_TRUE(result.stopRequested);
  EXPECT_TRUE(result.cancelled);
  EXPECT_GE(waited, kInterval);
  EXPECT_LT(waited, 30 * kInterval);
  EXPECT_FALSE(channel->Finished());
  release->Open();
  WaitUntilFinished(*channel);
  EXPECT_EQ(lateCall->load(), 0);
}

// A worker that opted out of being given up on is waited for through silent intervals.
TEST_P(WorkerThreadTest, AWorkerThatMayNotBeLeftIsWaitedForThroughSilentIntervals) {
  store.Set(kIsCancelled, "TRUE");
  WorkerThread worker(host, store, WorkerPolicy{.mayGiveUp = false});
  worker.Start([](WorkerChannel&) { std::this_thread::sleep_for(5 * kInterval); });
  const auto start = Clock::now();
  const WaitResult result = Wait(worker);
  EXPECT_TRUE(result.finished);
  EXPECT_TRUE(result.stopRequested);
  EXPECT_GE(Clock::now() - start, 4 * kInterval);
}

// Every call runs on the waiting main thread and returns the worker its answer; an exception of the
// call reaches the worker. Many calls, each made once the wait sleeps again, show that the wait
// wakes for each: waiting out its time slices would take 100 ms or more per call.
TEST_P(WorkerThreadTest, SynchronisedCallsRunOnTheWaitingMainThread) {
  constexpr int kCalls = 30;
  const std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<int> onMain{0};
  int answers = 0;
  std::string caught;
  WorkerThread worker(host, store);
  worker.Start([&](WorkerChannel& channel) {
    for (int i = 0; i < kCalls; ++i) {
      std::this_thread::sleep_for(5ms);
      int answer = -1;
      const bool ran = channel.Synchronize([&] {
        if (std::this_thread::get_id() == mainThread) ++onMain;
        answer = i;
      });
      if (ran && answer == i) ++answers;
    }
    try {
      (void)channel.Synchronize([&] {
        if (std::this_thread::get_id() == mainThread) ++onMain;
        throw std::runtime_error("the prompt failed");
      });
    } catch (const std::runtime_error& error) {
      caught = error.what();
    }
  });
  const auto start = Clock::now();
  const WaitResult result = Wait(worker);
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(onMain.load(), kCalls + 1);
  EXPECT_EQ(answers, kCalls);
  EXPECT_EQ(caught, "the prompt failed");
  EXPECT_LT(Clock::now() - start, kCalls * 100ms / 2);
}

// A prompt keeps the worker waiting on the main thread: that time is not the worker's silence.
TEST_P(WorkerThreadTest, ASynchronisedCallLongerThanTheIntervalDoesNotGiveTheWorkerUp) {
  store.Set(kIsCancelled, "TRUE");
  WorkerThread worker(host, store);
  bool ran = false;
  worker.Start([&](WorkerChannel& channel) {
    ran = channel.Synchronize([] { std::this_thread::sleep_for(3 * kInterval); });
  });
  const WaitResult result = Wait(worker);
  EXPECT_TRUE(result.finished);
  EXPECT_TRUE(ran);
}

// Whether the operation counts as cancelled is the worker's word: a stop request it never acted on
// (the cancel came too late for the work) leaves a finished operation.
TEST_P(WorkerThreadTest, OnlyAWorkerThatStoppedEarlyBecauseAskedCountsAsCancelled) {
  const struct {
    const char* name;
    bool cancel;
    bool honoursStop;
    bool cancelled;
  } cases[] = {
      {"NoCancel", false, true, false},
      {"CancelHonoured", true, true, true},
      {"CancelArrivesAfterTheWorkIsDone", true, false, false},
  };
  for (const auto& c : cases) {
    store.Set(kIsCancelled, c.cancel ? "TRUE" : "FALSE");
    WorkerThread worker(host, store);
    worker.Start([&c, this](WorkerChannel& channel) {
      // Longer than a wait step, so the cancel is passed on while the work runs.
      const auto until = Clock::now() + 3 * kInterval / 2;
      while (Clock::now() < until) {
        if (c.honoursStop && channel.StopRequested()) {
          channel.MarkStoppedEarly();
          return;
        }
        Publish(store, host);
        std::this_thread::sleep_for(5ms);
      }
    });
    const WaitResult result = Wait(worker);
    EXPECT_TRUE(result.finished) << c.name;
    EXPECT_EQ(result.stopRequested, c.cancel) << c.name;
    EXPECT_EQ(result.cancelled, c.cancelled) << c.name;
  }
}

// The handshake variables: reset before the work starts, finished on every path out of it, and
// the cancel copied for workers that read it.
TEST_P(WorkerThreadTest, TheOwnerKeepsTheCompletionHandshake) {
  for (const bool cancel : {false, true}) {
    store.Set(kThFinished, "TRUE");
    store.Set(kThCancelled, "TRUE");
    store.Set(kIsCancelled, cancel ? "TRUE" : "FALSE");
    std::string seenAtStart;
    std::string seenCancelled;
    Gate started;
    WorkerThread worker(host, store);
    worker.Start([&](WorkerChannel& channel) {
      seenAtStart = store.Get(kThFinished) + "/" + store.Get(kThCancelled);
      started.Open();
      if (cancel) {
        while (!channel.StopRequested()) std::this_thread::sleep_for(1ms);
      }
      seenCancelled = store.Get(kThCancelled);
      throw std::runtime_error("failed after the check");
    });
    ASSERT_TRUE(started.WaitFor(10s));
    EXPECT_TRUE(Wait(worker).finished);
    EXPECT_EQ(seenAtStart, "FALSE/FALSE") << cancel;
    EXPECT_EQ(seenCancelled, cancel ? "TRUE" : "FALSE");
    EXPECT_EQ(store.Get(kThFinished), "TRUE") << cancel;
  }
}

// The page on screen polls the worker's progress only while the main thread waits for it: the
// dialog layer hears of the wait before the worker's first synchronised call and of its end after
// the last, also when a worker is given up on.
TEST_P(WorkerThreadTest, TheDialogLayerHearsOfEveryWaitFromStartToEnd) {
  std::vector<std::string> events;
  hooks.workerRunning = [&](ScriptRun&, bool running) { events.push_back(running ? "running" : "stopped"); };
  {
    WorkerThread worker(host, store);
    worker.Start([&](WorkerChannel& channel) { (void)channel.Synchronize([&] { events.push_back("call"); }); });
    (void)Wait(worker);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"running", "call", "stopped"}));

  events.clear();
  store.Set(kIsCancelled, "TRUE");
  auto release = std::make_shared<Gate>();
  std::shared_ptr<WorkerChannel> channel;
  {
    WorkerThread worker(host, store);
    channel = worker.Channel();
    worker.Start([release](WorkerChannel&) { release->WaitFor(60s); });
    EXPECT_TRUE(Wait(worker).GivenUp());
  }
  EXPECT_EQ(events, (std::vector<std::string>{"running", "stopped"}));
  release->Open();
  WaitUntilFinished(*channel);
}

INSTANTIATE_TEST_SUITE_P(Runs, WorkerThreadTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Silent" : "Interactive"; });

// Once the wait has ended nobody serves calls: a call returns "not run" at once instead of
// blocking the worker (here a helper of the worker that outlives it).
TEST(WorkerChannel, ACallAfterTheWaitEndedIsNotRunAndDoesNotBlock) {
  CompiledScript script = MakeScript(std::vector<std::string>{});
  TVariableManager store;
  FakeRunHost host;
  RunEnvironment environment;
  environment.silent = true;
  ScriptRun run(script, store, host, environment);
  WorkerThread worker(host, store);
  worker.Start([](WorkerChannel&) {});
  ASSERT_TRUE(worker.Wait(run).finished);
  std::atomic<int> answer{-1};
  std::thread helper([&, channel = worker.Channel()] {
    answer = channel->Synchronize([] { ADD_FAILURE() << "run after the wait"; }) ? 1 : 0;
  });
  helper.join();
  EXPECT_EQ(answer.load(), 0);
}

// An owner that goes away without waiting (its command failed) asks its worker to stop and answers
// the worker's pending call with "not run".
TEST(WorkerChannel, AnOwnerGoneWithoutWaitingStopsTheWorkerAndAnswersItsCall) {
  TVariableManager store;
  FakeRunHost host;
  std::shared_ptr<WorkerChannel> channel;
  auto result = std::make_shared<std::atomic<int>>(-1);
  auto posted = std::make_shared<Gate>();
  {
    WorkerThread worker(host, store);
    channel = worker.Channel();
    worker.Start([result, posted](WorkerChannel& self) {
      posted->Open();
      const bool ran = self.Synchronize([] {});
      *result = (ran ? 2 : 0) + (self.StopRequested() ? 1 : 0);
    });
    ASSERT_TRUE(posted->WaitFor(10s));
  }
  WaitUntilFinished(*channel);
  EXPECT_EQ(result->load(), 1);
}

}  // namespace
}  // namespace vantrel::script::testing
