#include "vantrel/script/commands/find_all_files_thread.h"

#include "vantrel/script/command_context.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script {

namespace {

constexpr std::int64_t kCounterWrap = 100;

class ProgressReporter final : public ListingObserver {
 public:
  ProgressReporter(FindFilesJob& job, WorkerChannel& channel) : job_(job), channel_(channel) {}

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
  // The listing ends as soon as this says stop, so the list is a partial one from then on.
  bool StopRequested() override {
    if (!channel_.StopRequested()) return false;
    channel_.MarkStoppedEarly();
    return true;
  }

 private:
  FindFilesJob& job_;
  WorkerChannel& channel_;
  std::int64_t counter_ = 0;
  std::uint32_t lastTick_ = 0;
};

}  // namespace

TFindAllFilesThread::TFindAllFilesThread(std::shared_ptr<FindFilesJob> job)
    : job_(std::move(job)), worker_(job_->host, job_->store) {}

void TFindAllFilesThread::Start() {
  worker_.Start([job = job_](WorkerChannel& channel) { Execute(*job, channel); });
}

WaitResult TFindAllFilesThread::Wait(const CommandContext& command) { return command.WaitForWorker(worker_); }

void TFindAllFilesThread::Execute(FindFilesJob& job, WorkerChannel& channel) {
  std::unique_ptr<RedirectionScope> redirection;
  if (job.suspendRedirection) redirection = job.host.SuspendFileSystemRedirection();
  ProgressReporter reporter(job, channel);
  FileListText list;
  ListFiles(*job.system, job.folder, job.mask, job.options, list, &reporter);
  job.list = list.Take();
}

}  // namespace vantrel::script
