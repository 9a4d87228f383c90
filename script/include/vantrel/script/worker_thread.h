#pragma once
// WorkerThread: the owner of every worker thread of the engine. A command that takes long starts
// one worker and waits for it on the main thread; only one worker runs at a time.
//
//   WorkerThread worker(host, store);
//   worker.Start([job](WorkerChannel& channel) {
//     ... while (!channel.StopRequested()) ...;
//     if (stoppedBeforeTheEnd) channel.MarkStoppedEarly();
//   });
//   const WaitResult wait = command.WaitForWorker(worker);
//   if (wait.cancelled) ...
//
// The work runs on a std::thread. It must own (by value or shared_ptr) everything it touches
// besides the run's host and store, which live for the process: a worker the wait gave up on runs
// on detached. Nothing escapes its thread: an exception is caught and kept as Failure(), and the
// worker counts as finished on every path.
//
// The owner keeps the completion handshake of the progress protocol for every worker:
// ZEPH_thFinished and ZEPH_thCancelled are "FALSE" when the work starts, ZEPH_thFinished turns
// "TRUE" when it ends on any path, and ZEPH_thCancelled turns "TRUE" when the cancel is passed on.
//
// The wait, on the main thread, handles one window message per step in an interactive run (so
// dialogs repaint and their timers fire) and blocks in slices in a silent run. The user's cancel
// (ZEPH_IsCancelled) is passed on once as a stop request, and the worker's last sign of life
// (ZEPH_LastDelegateTick) becomes the reference point ZEPH_LastActiveTick. From then on the wait
// looks once per watchdog interval (RunEnvironment::workerWatchdogInterval): a worker that has
// published progress since the last look is waited for as long as it needs; one that stayed
// silent for a whole interval is given up on and left running detached, never terminated. A
// worker that must not be left (WorkerPolicy) is waited for until it ends.
//
// While it waits, the dialog layer is told so (RunHooks::workerRunning), so the page on screen
// polls the worker's progress; it is told again when the wait ends, on every path.
//
// Whether the operation was cancelled is the worker's own word (WorkerChannel::MarkStoppedEarly),
// not the user's cancel flag: a cancel that arrives after the work is done leaves a finished
// operation, which must not be reported as a cancelled one.
//
// While it waits, the main thread runs the worker's synchronised calls (WorkerChannel::Synchronize):
// prompts and anything else that must happen on the main thread, in silent runs as well.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vantrel::script {

class RunHost;
class ScriptRun;
class TVariableManager;

struct WorkerPolicy {
  // False for a worker whose abandonment would leave the machine half changed (the native apply
  // thread): it is waited for until it finishes, whether it publishes or not.
  bool mayGiveUp = true;
};

struct WaitResult {
  bool finished = false;       // false only when the wait gave up on the worker
  bool stopRequested = false;  // a stop request reached the worker (the user's cancel)
  // The operation did not run to its end because of the cancel: the worker said it stopped early,
  // or it was given up on. A worker that finished its work despite a stop request was not
  // cancelled.
  bool cancelled = false;
  bool GivenUp() const noexcept { return !finished; }
};

// The worker's side, shared by the thread and its owner: a worker given up on still holds it.
class WorkerChannel {
 public:
  explicit WorkerChannel(RunHost& host) : host_(&host) {}
  WorkerChannel(const WorkerChannel&) = delete;
  WorkerChannel& operator=(const WorkerChannel&) = delete;

  // Any thread.
  bool StopRequested() const noexcept { return stop_.load(); }
  bool Finished() const noexcept;
  bool StoppedEarly() const noexcept { return stoppedEarly_.load(); }

  // Worker side: the work ends before its end because a stop was requested. Call it before
  // returning; the wait reports the operation as cancelled then.
  void MarkStoppedEarly() noexcept { stoppedEarly_.store(true); }

  // Worker side: runs call on the main thread while it waits for this worker and returns once it
  // has run (an exception it throws is rethrown here). A call posted before the wait starts runs
  // when it starts. When nobody waits for the worker any more (the wait ended or gave up on it,
  // or the owner is gone) the call is not run and the answer is false at once: the worker then
  // takes its default.
  [[nodiscard]] bool Synchronize(const std::function<void()>& call);

 private:
  friend class WorkerThread;

  struct PendingCall {
    const std::function<void()>* call = nullptr;
    bool done = false;
    bool ran = false;
    std::exception_ptr error;
  };

  void RequestStop() noexcept { stop_.store(true); }
  void MarkFinished(std::optional<std::string> failure) noexcept;
  std::optional<std::string> Failure() const;
  // Main thread: runs one posted call; false when none was waiting.
  bool ServeOne();
  // Main thread: blocks until the worker finishes, posts a call or the time has passed.
  void WaitForEvent(std::chrono::milliseconds time);
  // No one serves calls from now on: pending and later ones answer false.
  void Close() noexcept;

  std::atomic<bool> stop_{false};
  std::atomic<bool> stoppedEarly_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // The host whose main thread waits; null once closed, so that a worker left running never
  // touches it again.
  RunHost* host_;
  bool finished_ = false;
  std::optional<std::string> failure_;
  std::deque<PendingCall*> pending_;
};

class WorkerThread {
 public:
  // The store is the run's, which lives for the process: the handshake variables are written
  // there, by a worker given up on as well.
  WorkerThread(RunHost& host, TVariableManager& store, WorkerPolicy policy = {});
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  // Joins a finished thread; leaves one that was given up on running. A worker that was never
  // waited for to its end (the wait threw) is asked to stop and left running as well.
  ~WorkerThread();

  // Once. Resets the handshake variables, then starts the work. The channel passed to work is the
  // one Channel() returns.
  void Start(std::function<void(WorkerChannel&)> work);
  // The cooperative stop flag the worker polls.
  void RequestStop() noexcept { channel_->RequestStop(); }
  // Main thread, once, after Start. Use CommandContext::WaitForWorker from a command.
  WaitResult Wait(ScriptRun& run);

  bool Finished() const noexcept { return channel_->Finished(); }
  // Once finished: what escaped the work, or nullopt when nothing did.
  std::optional<std::string> Failure() const { return channel_->Failure(); }
  const std::shared_ptr<WorkerChannel>& Channel() const noexcept { return channel_; }

 private:
  std::shared_ptr<WorkerChannel> channel_;
  TVariableManager* store_;
  WorkerPolicy policy_;
  std::thread thread_;
};

}  // namespace vantrel::script
