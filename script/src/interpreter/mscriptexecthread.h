#pragma once
// TScriptThread: the worker thread of a plug-in command. It loads the plug-in library by its full
// path, calls its RunTimeExecute export with the two-call protocol, frees the library and marks
// itself finished. Nothing it does throws out of the thread: every failure becomes "failed".

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "vantrel/script/run_host.h"
#include "vantrel/script/worker_wait.h"

namespace vantrel::script {

class TVariableManager;

// Everything the call touches. Shared by the thread and the waiting command, so a thread that
// the command gave up on still owns what it uses.
struct PluginCall {
  PluginCall(RunHost& host, TVariableManager& store) : host(host), store(store), completion(host) {}

  RunHost& host;
  TVariableManager& store;
  std::string libraryPath;
  std::string variables;  // comma text handed to the plug-in
  std::string arguments;
  std::intptr_t window = 0;

  std::atomic<bool> stopRequested{false};
  WorkerCompletion completion;
  // Valid once the completion is marked.
  bool succeeded = false;
  std::string result;
  std::string failure;  // why the call counts as failed, for the diagnostic log
};

class TScriptThread {
 public:
  explicit TScriptThread(std::shared_ptr<PluginCall> call);
  TScriptThread(const TScriptThread&) = delete;
  TScriptThread& operator=(const TScriptThread&) = delete;
  // Joins a finished thread; leaves one that was given up on running on its own.
  ~TScriptThread();

  void Start();
  // The progress callback answers "stop" from now on.
  void RequestStop() noexcept;
  // Stops waiting for a thread that did not finish: it runs on with its own share of the call,
  // and its progress reports are answered with "stop".
  void Abandon() noexcept;

 private:
  static void Execute(PluginCall& call) noexcept;

  std::shared_ptr<PluginCall> call_;
  std::thread thread_;
};

}  // namespace vantrel::script
