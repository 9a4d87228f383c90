#include "vantrel/script/commands/find_all_files_thread.h"

#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script {

namespace {

constexpr std::int64_t kCounterWrap = 100;

class ProgressReporter final : public ListingObserver {
 public:
  explicit ProgressReporter(FindFilesJob& job) : job_(job) {}

  void FolderVisited() override {
    counter_ = counter_ == kCounterWrap ? 0 : counter_ + 1;
    lastTick_ = job_.host.TickCount();
    PublishProgress(job_.store, lastTick_, kKeepProgressText, 0, kCounterWrap, counter_);
  }
  // A search finds many files within one tick: rewriting the tick it already published would
  // change nothing, so only the status line is written then (the one store write of a file's
  // report that matters), which keeps the reports from slowing the search.
  void FileFound(std::string_view path) override {
    const std::uint32_t tick = job_.host.TickCount();
    if (tick != lastTick_) {
      lastTick_ = tick;
      PublishProgress(job_.store, tick, path, 0, 0, -1);
    } else {
      job_.store.Set(kThProgressText, path);
    }
  }
  bool StopRequested() override { return job_.stopRequested.load(std::memory_order_relaxed); }

 private:
  FindFilesJob& job_;
  std::int64_t counter_ = 0;
  std::uint32_t lastTick_ = 0;
};

void Describe(FindFilesJob& job, const char* why) noexcept {
  try {
    job.failure = why;
  } catch (...) {
    // No memory for the text: failed alone says it.
  }
}

}  // namespace

TFindAllFilesThread::TFindAllFilesThread(std::shared_ptr<FindFilesJob> job) : job_(std::move(job)) {}

TFindAllFilesThread::~TFindAllFilesThread() {
  if (!thread_.joinable()) return;
  if (job_->completion.Finished()) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void TFindAllFilesThread::Start() {
  thread_ = std::thread([job = job_] { Execute(*job); });
}

void TFindAllFilesThread::RequestStop() noexcept { job_->stopRequested.store(true); }

void TFindAllFilesThread::Abandon() noexcept {
  job_->stopRequested.store(true);
  if (thread_.joinable()) thread_.detach();
}

void TFindAllFilesThread::Execute(FindFilesJob& job) noexcept {
  try {
    std::unique_ptr<RedirectionScope> redirection;
    if (job.suspendRedirection) redirection = job.host.SuspendFileSystemRedirection();
    ProgressReporter reporter(job);
    FileListText list;
    ListFiles(*job.system, job.folder, job.mask, job.options, list, &reporter);
    job.list = list.Take();
  } catch (const std::exception& error) {
    job.failed = true;
    Describe(job, error.what());
  } catch (...) {
    job.failed = true;
    Describe(job, "the search failed");
  }
  try {
    job.store.Set(kThFinished, "TRUE");
  } catch (...) {
    // Out of memory: the completion below still ends the wait.
  }
  job.completion.MarkFinished();
}

}  // namespace vantrel::script
