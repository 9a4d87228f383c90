#pragma once
// Runs the file-search commands through their handlers in one script run, without the
// interpreter: each command is written "Name|parameter 1|parameter 2|...".

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vantrel/script/command_context.h"
#include "vantrel/script/commands/find_commands.h"
#include "vantrel/script/compiled_script.h"
#include "vantrel/script/testing/test_script.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script::testing {

class FindCommandRun {
 public:
  FindCommandRun(const std::vector<std::string>& commands, TVariableManager& store, RunHost& host,
                 std::shared_ptr<FileSearchSystem> system, RunHooks hooks = {}, bool silent = false)
      : script_(MakeScript(commands)), run_(script_, store, host, Environment(silent), std::move(hooks)) {
    RegisterFileSearchCommands(table_, std::move(system));
  }

  ScriptRun& Run() { return run_; }

  void Step(std::size_t i) {
    const CommandHandler* handler = table_.Find(script_.CommandName(i));
    ASSERT_NE(handler, nullptr) << script_.CommandName(i);
    CommandContext context(run_, i);
    (*handler)(context);
  }
  void StepAll() {
    for (std::size_t i = 0; i < script_.CommandCount(); ++i) Step(i);
  }

 private:
  static RunEnvironment Environment(bool silent) {
    RunEnvironment environment;
    environment.silent = silent;
    return environment;
  }

  CompiledScript script_;
  ScriptRun run_;
  CommandTable table_;
};

}  // namespace vantrel::script::testing
