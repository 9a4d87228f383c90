#pragma once
// The main thread's wait for a worker thread. Only one worker runs at a time; while a command
// waits for it the main thread repeatedly, in an interactive run, handles one window message
// (sleeping until one arrives, so dialogs repaint and timers fire) or, in a silent run, blocks on
// the worker. Before each step it checks the user's cancel request (ZEPH_IsCancelled) and passes
// it on to the worker once.
//
//   auto done = std::make_shared<WorkerCompletion>(host);
//   std::thread worker([done] { ...; done->MarkFinished(); });   // MarkFinished on every path
//   const WaitResult r = WaitForWorker(run, *done, [&] { stop = true; });
//
// Workers never throw across their thread entry: they catch, record the failure for the waiting
// command, and still call MarkFinished.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace vantrel::script {

class RunHost;
class ScriptRun;

// The worker's "I am done" flag. Shared between the worker and the waiting command (hold it in a
// shared_ptr when the worker may outlive the wait).
class WorkerCompletion {
 public:
  explicit WorkerCompletion(RunHost& host) : host_(host) {}
  WorkerCompletion(const WorkerCompletion&) = delete;
  WorkerCompletion& operator=(const WorkerCompletion&) = delete;

  // Worker side, last thing the worker does.
  void MarkFinished() noexcept;
  bool Finished() const noexcept;
  // True when finished within the time.
  bool WaitFor(std::chrono::milliseconds time);

 private:
  RunHost& host_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool finished_ = false;
};

struct WaitResult {
  bool finished = false;        // false only when the wait gave up on the worker
  bool stopRequested = false;   // the user's cancel request was passed to the worker
};

// Waits until the worker finishes. requestStop is called once, on the main thread, when
// ZEPH_IsCancelled passes the truth test. With giveUpAfterStop, a worker that is still running
// that long after the stop request is given up on: the wait returns with finished false and the
// worker must own everything it still touches.
WaitResult WaitForWorker(ScriptRun& run, WorkerCompletion& completion, const std::function<void()>& requestStop,
                         std::optional<std::chrono::milliseconds> giveUpAfterStop = std::nullopt);

// How long a worker that has been asked to stop may take before the wait gives up on it.
inline constexpr std::chrono::milliseconds kStopGracePeriod{5000};

}  // namespace vantrel::script
