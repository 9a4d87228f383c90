#pragma once
// TFindAllFilesThread: the worker thread of "Find All Files". It lists the folder with the progress
// protocol's reports (one per folder with a counter that wraps after 100, one per file with its
// path) and stops early when asked to (its owner keeps the completion handshake). A failure is kept for
// the waiting command; nothing it does escapes the thread (WorkerThread).

#include <memory>
#include <optional>
#include <string>

#include "vantrel/script/commands/find_file_system.h"
#include "vantrel/script/commands/find_listing.h"
#include "vantrel/script/run_host.h"
#include "vantrel/script/worker_thread.h"

namespace vantrel::script {

class CommandContext;
class TVariableManager;

// Everything the search touches. Shared by the thread and the waiting command, so a thread that
// the command gave up on still owns what it uses (the host and the store live for the process).
struct FindFilesJob {
  FindFilesJob(RunHost& host, TVariableManager& store, std::shared_ptr<FileSearchSystem> system)
      : host(host), store(store), system(std::move(system)) {}

  RunHost& host;
  TVariableManager& store;
  std::shared_ptr<FileSearchSystem> system;
  std::string folder;
  std::string mask;
  ListingOptions options;
  // The script is not in "Win32" mode: the thread switches its own file-system redirection off
  // (redirection is a per-thread setting).
  bool suspendRedirection = false;

  // Valid once the thread has finished without failure.
  std::string list;  // as "Find All Files" stores it
};

class TFindAllFilesThread {
 public:
  explicit TFindAllFilesThread(std::shared_ptr<FindFilesJob> job);

  void Start();
  // The search ends at the next folder or file once the user cancels; one that stays silent for a
  // watchdog interval after that is left running with its own share of the job.
  WaitResult Wait(const CommandContext& command);
  // Once finished: why the search failed, or nullopt.
  std::optional<std::string> Failure() const { return worker_.Failure(); }

 private:
  static void Execute(FindFilesJob& job, WorkerChannel& channel);

  std::shared_ptr<FindFilesJob> job_;
  WorkerThread worker_;
};

}  // namespace vantrel::script
