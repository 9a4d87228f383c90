#pragma once
// Runs one query command at a time against a table of query handlers, with its own variable store
// and a fake run host; the same runner drives the fake system on the host and the Windows system
// under Wine.

#include <functional>
#include <string>
#include <vector>

#include "vantrel/script/command_context.h"
#include "vantrel/script/compiled_script.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/test_script.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script::testing {

class QueryRunner {
 public:
  explicit QueryRunner(const std::function<void(CommandTable&)>& registerCommands) { registerCommands(table_); }

  // Runs the command with its parameters (parameter 1 first) in the given bitness mode.
  void Run(const std::string& name, const std::vector<std::string>& parameters,
           const std::string& bitnessMode = "Win32") {
    std::vector<std::string> parts{name};
    parts.insert(parts.end(), parameters.begin(), parameters.end());
    const CompiledScript script = MakeScript(std::vector<std::vector<std::string>>{parts});
    ScriptRun run(script, store, host, RunEnvironment{});
    run.SetBitnessMode(bitnessMode);
    CommandContext context(run, 0);
    const CommandHandler* handler = table_.Find(name);
    if (handler == nullptr) throw std::logic_error("no handler for " + name);
    (*handler)(context);
  }

  // Runs the command and returns the value of variable R, the result variable of every call that
  // names it.
  std::string Result(const std::string& name, const std::vector<std::string>& parameters,
                     const std::string& bitnessMode = "Win32") {
    Run(name, parameters, bitnessMode);
    return store.Get("R");
  }

  TVariableManager store;
  FakeRunHost host;

 private:
  CommandTable table_;
};

}  // namespace vantrel::script::testing
