/*
 * Wraps CommandRun so that its command table holds only the file-search commands, wired to the
 * given file-search system and run environment.
 */
#pragma once
// Runs the file-search commands through their handlers in one script run, without the
// interpreter: each command is written "Name|parameter 1|parameter 2|...".

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "vantrel/script/commands/find_commands.h"
#include "vantrel/script/testing/command_run.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script::testing {

class FindCommandRun : public CommandRun {
 public:
  // The lambda holds the constructor's parameter by reference and moves it on, so it works only if
  // called before the constructor returns, and a second call would register an empty pointer.
  FindCommandRun(const std::vector<std::string>& commands, TVariableManager& store, RunHost& host,
                 std::shared_ptr<FileSearchSystem> system, RunHooks hooks = {}, bool silent = false,
                 std::chrono::milliseconds watchdogInterval = kWorkerWatchdogInterval)
      : CommandRun(
            commands, store, host,
            [&system](CommandTable& table) { RegisterFileSearchCommands(table, std::move(system)); },
            Environment(silent, watchdogInterval), std::move(hooks)) {}

 private:
  // Only silence and the watchdog interval are set; every other field keeps its default.
  static RunEnvironment Environment(bool silent, std::chrono::milliseconds watchdogInterval) {
    RunEnvironment environment;
    environment.silent = silent;
    environment.workerWatchdogInterval = watchdogInterval;
    return environment;
  }
};

}  // namespace vantrel::script::testing
