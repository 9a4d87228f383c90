#pragma once
// Runs text commands through their handlers in one script run, without the interpreter: each
// command is written "Name|parameter 1|parameter 2|...".

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vantrel/script/command_context.h"
#include "vantrel/script/commands/text_commands.h"
#include "vantrel/script/compiled_script.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/test_script.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script::testing {

// One script run over a list of commands; the run (and with it the open text file) lives as long
// as the object.
class TextCommandRun {
 public:
  TextCommandRun(const std::vector<std::string>& commands, TVariableManager& store, RunHost& host,
                 std::shared_ptr<TextSystem> system, RunEnvironment environment = {}, RunHooks hooks = {})
      : script_(MakeScript(commands)), run_(script_, store, host, std::move(environment), std::move(hooks)) {
    RegisterTextCommands(table_, std::move(system));
  }

  ScriptRun& Run() { return run_; }

  // Runs command i.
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
  CompiledScript script_;
  ScriptRun run_;
  CommandTable table_;
};

}  // namespace vantrel::script::testing
