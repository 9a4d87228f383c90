#pragma once
// Runs commands through their handlers in one script run, without the interpreter: each command is
// written as test_script.h describes. The run (and with it what commands keep per run, such as the
// open text file) lives as long as the object.

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vantrel/script/command_context.h"
#include "vantrel/script/testing/test_script.h"

namespace vantrel::script::testing {

class CommandRun {
 public:
  CommandRun(const std::vector<std::string>& commands, TVariableManager& store, RunHost& host,
             const std::function<void(CommandTable&)>& registerCommands, RunEnvironment environment = {},
             RunHooks hooks = {})
      : CommandRun(MakeScript(commands), store, host, registerCommands, std::move(environment), std::move(hooks)) {}
  // A script built by the test, for sections MakeScript leaves empty.
  CommandRun(CompiledScript script, TVariableManager& store, RunHost& host,
             const std::function<void(CommandTable&)>& registerCommands, RunEnvironment environment = {},
             RunHooks hooks = {})
      : script_(std::move(script)), run_(script_, store, host, std::move(environment), std::move(hooks)) {
    registerCommands(table_);
  }

  ScriptRun& Run() { return run_; }

  // Runs command i; a command without a handler is a mistake in the test.
  void Step(std::size_t i) {
    const CommandHandler* handler = table_.Find(script_.CommandName(i));
    if (handler == nullptr) throw std::logic_error("no handler for " + std::string(script_.CommandName(i)));
    CommandContext context(run_, i);
    (*handler)(context);
  }
  void StepAll() {
    for (std::size_t i = 0; i < script_.CommandCount(); ++i) Step(i);
  }

 private:
  CompiledScript script_;
  ScriptRun run_;
  CommandTable table_;
};

}  // namespace vantrel::script::testing
