#pragma once
// TScriptThread: the worker thread of a plug-in command. It loads the plug-in library by its full
// path, calls its RunTimeExecute export with the two-call protocol and frees the library. A failure
// makes the call "failed"; nothing it does escapes the thread (WorkerThread).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vantrel/script/run_host.h"
#include "vantrel/script/worker_thread.h"

namespace vantrel::script {

class CommandContext;
class TVariableManager;

// Everything the call touches. Shared by the thread and the waiting command, so a thread that
// the command gave up on still owns what it uses.
struct PluginCall {
  PluginCall(RunHost& host, TVariableManager& store) : host(host), store(store) {}

  RunHost& host;
  TVariableManager& store;
  std::string libraryPath;
  std::string variables;  // comma text handed to the plug-in
  std::string arguments;
  std::intptr_t window = 0;

  // The thread's channel: its stop request is what the progress callback answers.
  std::shared_ptr<WorkerChannel> channel;
  // Valid once the thread has finished.
  bool succeeded = false;
  std::string result;
  std::string failure;  // why the call counts as failed, for the diagnostic log
};

class TScriptThread {
 public:
  explicit TScriptThread(std::shared_ptr<PluginCall> call);
  TScriptThread(const TScriptThread&) = delete;
  TScriptThread& operator=(const TScriptThread&) = delete;
  // From here on, progress reports from threads other than the call's own are answered with
  // "stop" (the call is no longer the one being waited for).
  ~TScriptThread();

  void Start();
  // On return the call's results are valid when the wait finished; a call given up on runs on
  // with its own share of the call, and its reports are answered with "stop".
  WaitResult Wait(const CommandContext& command);

 private:
  static void Execute(PluginCall& call);

  std::shared_ptr<PluginCall> call_;
  WorkerThread worker_;
};

}  // namespace vantrel::script
