#include "mscriptexecthread.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "vantrel/script/command_context.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script {

namespace {

// Bytes past the announced length that must stay as they were: a plug-in that writes more than
// it announced is caught instead of trusted.
constexpr std::size_t kGuardBytes = 64;
constexpr char kGuardByte = '\xA5';

// The progress callback carries no context. A plug-in normally reports from the thread it was
// called on, which finds its own call; a report from another thread goes to the call being waited
// for (only one worker runs at a time). So a plug-in that was given up on and still reports is
// told to stop rather than reporting into the next plug-in's call.
thread_local PluginCall* tCallOfThisThread = nullptr;
std::mutex gActiveMutex;
std::shared_ptr<PluginCall> gActive;

void SetActive(std::shared_ptr<PluginCall> call) {
  std::lock_guard lock(gActiveMutex);
  gActive = std::move(call);
}

void ClearActive(const PluginCall* call) {
  std::lock_guard lock(gActiveMutex);
  if (gActive.get() == call) gActive.reset();
}

std::int32_t Report(PluginCall& call, std::int32_t percent, const char* text) noexcept {
  try {
    const std::int64_t position = std::clamp<std::int32_t>(percent, 0, 100);
    PublishProgress(call.store, call.host.TickCount(), text != nullptr ? text : "", 0, 100, position);
  } catch (...) {
    // Out of memory while publishing: the report is lost, the call goes on.
  }
  if (!call.channel->StopRequested()) return 1;
  // Told to stop: however the plug-in goes on, the call that ends after this did not run to its
  // end because of the cancel.
  call.channel->MarkStoppedEarly();
  return 0;
}

std::int32_t VANTREL_PLUGIN_CALL ProgressCallback(std::int32_t percent, const char* text) noexcept {
  if (tCallOfThisThread != nullptr) return Report(*tCallOfThisThread, percent, text);
  std::shared_ptr<PluginCall> call;
  {
    std::lock_guard lock(gActiveMutex);
    call = gActive;
  }
  return call ? Report(*call, percent, text) : 0;
}

// The plug-in runs on this thread, so reports from it find their call here.
class CallOfThisThread {
 public:
  explicit CallOfThisThread(PluginCall& call) noexcept { tCallOfThisThread = &call; }
  ~CallOfThisThread() { tCallOfThisThread = nullptr; }
  CallOfThisThread(const CallOfThisThread&) = delete;
  CallOfThisThread& operator=(const CallOfThisThread&) = delete;
};

}  // namespace

TScriptThread::TScriptThread(std::shared_ptr<PluginCall> call)
    : call_(std::move(call)), worker_(call_->host, call_->store) {
  call_->channel = worker_.Channel();
}

TScriptThread::~TScriptThread() { ClearActive(call_.get()); }

void TScriptThread::Start() {
  SetActive(call_);
  worker_.Start([call = call_](WorkerChannel&) { Execute(*call); });
}

WaitResult TScriptThread::Wait(const CommandContext& command) {
  const WaitResult wait = command.WaitForWorker(worker_);
  if (wait.finished) {
    if (auto failure = worker_.Failure()) {
      call_->succeeded = false;
      call_->failure = std::move(*failure);
    }
  } else {
    ClearActive(call_.get());
  }
  return wait;
}

void TScriptThread::Execute(PluginCall& call) {
  const CallOfThisThread thisThread(call);
  const auto fail = [&](std::string why) {
    call.succeeded = false;
    call.failure = std::move(why);
  };
  // Redirection is a setting of each thread: the plug-in runs on this one.
  const auto redirection = call.host.SuspendFileSystemRedirection();
  std::unique_ptr<PluginLibrary> library = call.host.LoadPluginLibrary(call.libraryPath);
  const VantrelRunTimeExecute run = library ? library->RunTimeExecute() : nullptr;
  if (!library) {
    fail("cannot load " + call.libraryPath);
    return;
  }
  if (run == nullptr) {
    fail(call.libraryPath + " has no export " VANTREL_PLUGIN_EXPORT_NAME);
    return;
  }
  const auto context = reinterpret_cast<std::intptr_t>(&call);
  const std::int32_t length =
      run(call.window, call.variables.c_str(), call.arguments.c_str(), &ProgressCallback, context, nullptr);
  if (length < 0 || length > VANTREL_PLUGIN_MAX_RESULT) {
    fail("the first call returned " + std::to_string(length));
    return;
  }
  const auto announced = static_cast<std::size_t>(length);
  std::vector<char> buffer(announced + 1 + kGuardBytes, kGuardByte);
  const std::int32_t written =
      run(call.window, call.variables.c_str(), call.arguments.c_str(), &ProgressCallback, context, buffer.data());
  const char* end = static_cast<const char*>(std::memchr(buffer.data(), '\0', announced + 1));
  const bool guardIntact = std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(announced + 1), buffer.end(),
                                       [](char c) { return c == kGuardByte; });
  if (written != length) {
    fail("the second call returned " + std::to_string(written) + " after announcing " + std::to_string(length));
  } else if (end == nullptr || !guardIntact) {
    fail("the result overran its announced length of " + std::to_string(length));
  } else {
    call.result.assign(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    call.succeeded = true;
  }
}

}  // namespace vantrel::script
