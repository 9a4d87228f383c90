#pragma once
// Runs the file-search commands through their handlers in one script run, without the
// interpreter: each command is written "Name|parameter 1|parameter 2|...".

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vantrel/script/command_context.h"
#include "vantrel/script/commands/find_commands.h"
#include "vantrel/script/compiled_script.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script::testing {

inline CompiledScript FindScriptOf(const std::vector<std::string>& commands) {
  CompiledScript script;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      const std::size_t bar = commands[i].find('|', start);
      parts.push_back(commands[i].substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    char id[48];
    std::snprintf(id, sizeof id, "{%08zX-8888-0000-0000-000000000000}", i);
    script.commandNames.push_back(parts.front());
    script.commandIds.push_back(id);
    script.disableFlags.push_back("");
    script.pluginFolders.push_back("");
    lines.push_back(id);
    lines.insert(lines.end(), parts.begin() + 1, parts.end());
  }
  script.parameters = ParameterList(std::move(lines));
  script.parameters.SetRecordIdentifiers(script.commandIds);
  return script;
}

class FindCommandRun {
 public:
  FindCommandRun(const std::vector<std::string>& commands, TVariableManager& store, RunHost& host,
                 std::shared_ptr<FileSearchSystem> system, RunHooks hooks = {}, bool silent = false)
      : script_(FindScriptOf(commands)), run_(script_, store, host, Environment(silent), std::move(hooks)) {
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
