#pragma once
// TFindAllFilesThread: the worker thread of "Find All Files". It lists the folder with the progress
// protocol's reports (one per folder with a counter that wraps after 100, one per file with its
// path), stops early when asked to, sets ZEPH_thFinished and marks itself finished. Nothing it does
// throws out of the thread: a failure is recorded for the waiting command.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "vantrel/script/commands/find_file_system.h"
#include "vantrel/script/commands/find_listing.h"
#include "vantrel/script/run_host.h"
#include "vantrel/script/worker_wait.h"

namespace vantrel::script {

class TVariableManager;

// Everything the search touches. Shared by the thread and the waiting command, so a thread that
// the command gave up on still owns what it uses (the host and the store live for the process).
struct FindFilesJob {
  FindFilesJob(RunHost& host, TVariableManager& store, std::shared_ptr<FileSearchSystem> system)
      : host(host), store(store), system(std::move(system)), completion(host) {}

  RunHost& host;
  TVariableManager& store;
  std::shared_ptr<FileSearchSystem> system;
  std::string folder;
  std::string mask;
  ListingOptions options;
  // The script is not in "Win32" mode: the thread switches its own file-system redirection off
  // (redirection is a per-thread setting).
  bool suspendRedirection = false;

  std::atomic<bool> stopRequested{false};
  WorkerCompletion completion;
  // Valid once the completion is marked.
  std::string list;  // as "Find All Files" stores it
  bool failed = false;
  std::string failure;  // why it failed
};

class TFindAllFilesThread {
 public:
  explicit TFindAllFilesThread(std::shared_ptr<FindFilesJob> job);
  TFindAllFilesThread(const TFindAllFilesThread&) = delete;
  TFindAllFilesThread& operator=(const TFindAllFilesThread&) = delete;
  // Joins a finished thread; leaves one that was given up on running on its own.
  ~TFindAllFilesThread();

  void Start();
  // The search ends at the next folder or file.
  void RequestStop() noexcept;
  // Stops waiting for a thread that did not finish: it runs on with its own share of the job.
  void Abandon() noexcept;

 private:
  static void Execute(FindFilesJob& job) noexcept;

  std::shared_ptr<FindFilesJob> job_;
  std::thread thread_;
};

}  // namespace vantrel::script
