/*
 * Lets the main thread wait for a worker that signals completion through WorkerCompletion, serving
 * messages or sleeping in short slices meanwhile, asking it to stop once the store's cancel flag
 * turns true and, when given a limit, giving up that long after the stop request.
 */
#include "vantrel/script/worker_wait.h"

#include "vantrel/script/command_context.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/run_host.h"

namespace vantrel::script {

namespace {
// A silent wait blocks on the worker in slices so that a cancel request is still seen.
constexpr std::chrono::milliseconds kSilentSlice{100};
// An interactive wait wakes at least this often even when no message arrives.
constexpr std::chrono::milliseconds kMessageSlice{250};
}  // namespace

void WorkerCompletion::MarkFinished() noexcept {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
  // The wake-up lets an interactive wait blocked in HandleOneMessage see completion at once
  // instead of at the slice end.
  host_.WakeMainThread();
}

bool WorkerCompletion::Finished() const noexcept {
  std::lock_guard lock(mutex_);
  return finished_;
}

bool WorkerCompletion::WaitFor(std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, time, [this] { return finished_; });
}

// Returns with finished false only when giveUpAfterStop has run out; e.g. a 300 ms limit in a
// silent run waits in 100 ms slices and returns about 300 ms after the stop request.
WaitResult WaitForWorker(ScriptRun& run, WorkerCompletion& completion, const std::function<void()>& requestStop,
                         std::optional<std::chrono::milliseconds> giveUpAfterStop) {
  using Clock = std::chrono::steady_clock;
  WaitResult result;
  Clock::time_point stopTime;
  for (;;) {
    if (completion.Finished()) {
      result.finished = true;
      return result;
    }
    if (!result.stopRequested && IsTrue(run.Store().Get(kIsCancelled))) {
      result.stopRequested = true;
      stopTime = Clock::now();
      if (requestStop) requestStop();
    }
    std::chrono::milliseconds slice = run.Silent() ? kSilentSlice : kMessageSlice;
    if (result.stopRequested && giveUpAfterStop) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(stopTime + *giveUpAfterStop - Clock::now());
      if (left <= std::chrono::milliseconds::zero()) return result;
      slice = std::min(slice, left);
    }
    if (run.Silent()) {
      completion.WaitFor(slice);
    } else {
      run.Host().HandleOneMessage(slice);
    }
  }
}

}  // namespace vantrel::script
