#pragma once
// Runs text commands through their handlers in one script run, without the interpreter: each
// command is written "Name|parameter 1|parameter 2|...".

#include <memory>
#include <string>
#include <vector>

#include "vantrel/script/commands/text_commands.h"
#include "vantrel/script/testing/command_run.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script::testing {

class TextCommandRun : public CommandRun {
 public:
  TextCommandRun(const std::vector<std::string>& commands, TVariableManager& store, RunHost& host,
                 std::shared_ptr<TextSystem> system, RunEnvironment environment = {}, RunHooks hooks = {})
      : CommandRun(
            commands, store, host, [&system](CommandTable& table) { RegisterTextCommands(table, std::move(system)); },
            std::move(environment), std::move(hooks)) {}
};

}  // namespace vantrel::script::testing
