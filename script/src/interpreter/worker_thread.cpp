#include "vantrel/script/worker_thread.h"

#include <algorithm>
#include <stdexcept>

#include "vantrel/script/command_context.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/run_host.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script {

namespace {
// A silent wait blocks in slices so that a cancel request is still seen.
constexpr std::chrono::milliseconds kSilentSlice{100};
// An interactive wait wakes at least this often even when no message arrives.
constexpr std::chrono::milliseconds kMessageSlice{250};

// Set on every path out of the work; without memory for it the thread's own completion still ends
// the wait.
void SetFinishedFlag(TVariableManager& store) noexcept {
  try {
    store.Set(kThFinished, "TRUE");
  } catch (...) {
  }
}

// Brackets the wait for the dialog layer, also when the wait throws.
class WorkerRunningScope {
 public:
  explicit WorkerRunningScope(ScriptRun& run) : run_(run) { Announce(true); }
  ~WorkerRunningScope() {
    try {
      Announce(false);
    } catch (...) {
      // The wait is over either way; a page that keeps polling a finished worker does no harm.
    }
  }
  WorkerRunningScope(const WorkerRunningScope&) = delete;
  WorkerRunningScope& operator=(const WorkerRunningScope&) = delete;

 private:
  void Announce(bool running) {
    if (run_.Hooks().workerRunning) run_.Hooks().workerRunning(run_, running);
  }
  ScriptRun& run_;
};

// Without memory for the text, an empty one still says that the work failed.
std::string FailureText(const char* what) noexcept {
  try {
    return what;
  } catch (...) {
    return {};
  }
}
}  // namespace

bool WorkerChannel::Finished() const noexcept {
  std::lock_guard lock(mutex_);
  return finished_;
}

bool WorkerChannel::Synchronize(const std::function<void()>& call) {
  PendingCall pending;
  pending.call = &call;
  {
    std::unique_lock lock(mutex_);
    if (host_ == nullptr) return false;
    pending_.push_back(&pending);
    // Under the lock: the host is known to be alive only while the channel is open.
    host_->WakeMainThread();
    changed_.notify_all();
    changed_.wait(lock, [&] { return pending.done; });
  }
  if (pending.error) std::rethrow_exception(pending.error);
  return pending.ran;
}

void WorkerChannel::MarkFinished(std::optional<std::string> failure) noexcept {
  {
    std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
    finished_ = true;
    if (host_ != nullptr) host_->WakeMainThread();
  }
  changed_.notify_all();
}

std::optional<std::string> WorkerChannel::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

bool WorkerChannel::ServeOne() {
  PendingCall* pending = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return false;
    pending = pending_.front();
    pending_.pop_front();
  }
  bool ran = false;
  std::exception_ptr error;
  try {
    (*pending->call)();
    ran = true;
  } catch (...) {
    // The worker asked for the call, so the worker hears of its failure; the wait goes on.
    error = std::current_exception();
  }
  {
    std::lock_guard lock(mutex_);
    pending->ran = ran;
    pending->error = std::move(error);
    pending->done = true;  // the worker may return and drop pending from here on
  }
  changed_.notify_all();
  return true;
}

void WorkerChannel::WaitForEvent(std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, time, [this] { return finished_ || !pending_.empty(); });
}

void WorkerChannel::Close() noexcept {
  {
    std::lock_guard lock(mutex_);
    host_ = nullptr;
    for (PendingCall* pending : pending_) pending->done = true;
    pending_.clear();
  }
  changed_.notify_all();
}

WorkerThread::WorkerThread(RunHost& host, TVariableManager& store, WorkerPolicy policy)
    : channel_(std::make_shared<WorkerChannel>(host)), store_(&store), policy_(policy) {}

WorkerThread::~WorkerThread() {
  if (!thread_.joinable()) return;
  if (channel_->Finished()) {
    channel_->Close();
    thread_.join();
    return;
  }
  channel_->RequestStop();
  channel_->Close();
  thread_.detach();
}

void WorkerThread::Start(std::function<void(WorkerChannel&)> work) {
  if (thread_.joinable()) throw std::logic_error("the worker thread has already been started");
  store_->Set(kThFinished, "FALSE");
  store_->Set(kThCancelled, "FALSE");
  thread_ = std::thread([channel = channel_, store = store_, work = std::move(work)]() noexcept {
    std::optional<std::string> failure;
    try {
      work(*channel);
    } catch (const std::exception& error) {
      failure = FailureText(error.what());
    } catch (...) {
      failure = FailureText("an exception of unknown type");
    }
    SetFinishedFlag(*store);
    channel->MarkFinished(std::move(failure));
  });
}

WaitResult WorkerThread::Wait(ScriptRun& run) {
  using Clock = std::chrono::steady_clock;
  if (!thread_.joinable()) throw std::logic_error("no worker thread to wait for");
  TVariableManager& store = run.Store();
  const std::chrono::milliseconds interval = run.Environment().workerWatchdogInterval;
  const WorkerRunningScope running(run);
  WaitResult result;
  // Set from the stop request on: when the watchdog looks at the worker's liveness next.
  std::optional<Clock::time_point> nextLook;
  for (;;) {
    while (channel_->ServeOne()) {
      // The worker was held by the main thread meanwhile: its silence is not its own.
      if (nextLook) nextLook = Clock::now() + interval;
    }
    if (channel_->Finished()) {
      result.finished = true;
      break;
    }
    if (!channel_->StopRequested() && IsTrue(store.Get(kIsCancelled))) {
      store.Set(kThCancelled, "TRUE");
      RequestStop();
    }
    const Clock::time_point now = Clock::now();
    if (!nextLook && channel_->StopRequested()) {
      result.stopRequested = true;
      store.Set(kLastActiveTick, store.Get(kLastDelegateTick));
      nextLook = now + interval;
    } else if (nextLook && now >= *nextLook) {
      const std::string lastDelegate = store.Get(kLastDelegateTick);
      if (lastDelegate != store.Get(kLastActiveTick)) {
        store.Set(kLastActiveTick, lastDelegate);
      } else if (policy_.mayGiveUp && !channel_->Finished()) {
        break;
      }
      nextLook = now + interval;
    }
    std::chrono::milliseconds slice = run.Silent() ? kSilentSlice : kMessageSlice;
    if (nextLook) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*nextLook - now);
      slice = std::clamp(left, std::chrono::milliseconds(1), slice);
    }
    if (run.Silent()) {
      channel_->WaitForEvent(slice);
    } else {
      run.Host().HandleOneMessage(slice);
    }
  }
  channel_->Close();
  if (!result.finished && thread_.joinable()) thread_.detach();
  result.cancelled = !result.finished || channel_->StoppedEarly();
  return result;
}

}  // namespace vantrel::script
