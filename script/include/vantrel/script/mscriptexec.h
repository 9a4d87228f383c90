#pragma once
// The interpreter: runs a compiled script on the calling (main) thread.
//
// A run prepares itself (compilation pass, predefined variables, bootstrap, single-instance guard,
// component and language set-up, command-line overrides), steps through the commands with a
// program counter, handles flow control itself, dispatches every other command to its handler in
// the command table or to a plug-in library, and ends with the exit processing. A command that
// throws ends the run with the run-time error message. See command_context.h for the handler
// contract and run_environment.h for the points where other subsystems join a run.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "vantrel/script/command_context.h"
#include "vantrel/script/compiled_script.h"
#include "vantrel/script/run_end.h"
#include "vantrel/script/run_environment.h"
#include "vantrel/script/run_host.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script {

// Called with the program counter before each command; false ends the run.
using StepCallback = std::function<bool(std::size_t programCounter)>;

struct RunOutcome {
  RunEnd end = RunEnd::kCompleted;
  int exitCode = 0;
  // kRuntimeError: the message box text.
  std::string errorText;
  // Variables Set Variable marked for saving with the setup cache.
  std::vector<std::string> persistedVariables;
};

RunOutcome RunScript(const CompiledScript& script, TVariableManager& store, RunHost& host,
                     const CommandTable& commands, RunEnvironment environment, RunHooks hooks = {},
                     const StepCallback& step = {});

// The run-time error text: "Runtime error in setup script:", the source file name and line of
// the command from the source map entry ("path*line", line 0-based), and the error's message.
std::string RuntimeErrorText(std::string_view heading, std::string_view sourceMapEntry, std::string_view message);

}  // namespace vantrel::script
