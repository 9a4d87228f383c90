#pragma once
// Runs the file-search commands through their handlers in one script run, without the
// interpreter: each command is written "Name|parameter 1|parameter 2|...".

#include <memory>
#include <string>
#include <vector>

#include "vantrel/script/commands/find_commands.h"
#include "vantrel/script/testing/command_run.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script::testing {

class FindCommandRun : public CommandRun {
 public:
  FindCommandRun(const std::vector<std::string>& commands, TVariableManager& store, RunHost& host,
                 std::shared_ptr<FileSearchSystem> system, RunHooks hooks = {}, bool silent = false)
      : CommandRun(
            commands, store, host,
            [&system](CommandTable& table) { RegisterFileSearchCommands(table, std::move(system)); },
            Environment(silent), std::move(hooks)) {}

 private:
  static RunEnvironment Environment(bool silent) {
    RunEnvironment environment;
    environment.silent = silent;
    return environment;
  }
};

}  // namespace vantrel::script::testing
