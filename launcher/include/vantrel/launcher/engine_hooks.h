#pragma once
// The hand-over from the launcher to the dialog layer and the script interpreter. The launcher
// prepares everything (support folder, payload, package copies), then calls these in order:
// InitialiseDialogs once, PreloadDialog for every active "Display Dialog" command, RunScript, and
// AfterScript for the setup-cache post-processing. All calls are on the main thread.
//
// Like every boundary into other subsystems, the calls never throw: a script error is reported by
// the interpreter itself and ends the run through its result.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/launcher/command_line.h"
#include "vantrel/launcher/launcher_paths.h"
#include "vantrel/script/compiled_script.h"
#include "vantrel/script/run_end.h"
#include "vantrel/script/run_environment.h"

namespace vantrel::launcher {

struct ScriptRunInputs {
  // The command list, identifiers, disable flags, parameter section and plug-in folders.
  const script::CompiledScript* script = nullptr;
  // Everything else the interpreter receives of the launcher's state, as it receives it.
  script::RunEnvironment environment;
  // The script changed LOGGED: the diagnostic log goes on in that file, or stops when it is empty.
  std::function<void(std::string_view file)> switchLog;
};

struct ScriptRunResult {
  int exitCode = 0;  // what the script left (Terminate with Exit Code and the like)
  // How the run ended, which decides how the launcher ends the process (see script::RunEnd).
  script::RunEnd end = script::RunEnd::kCompleted;
};

class ScriptEngine {
 public:
  virtual ~ScriptEngine() = default;
  // Dialog layer start: the hidden main window and the cancel flag.
  virtual void InitialiseDialogs(const ScriptRunInputs& inputs) noexcept = 0;
  // Loads the dialog of command commandIndex from its definition file. Returns why the definition
  // cannot be read (the setup then ends before its first command, as for a damaged payload), or
  // nullopt when the dialog is loaded.
  [[nodiscard]] virtual std::optional<std::string> PreloadDialog(const ScriptRunInputs& inputs,
                                                                 std::size_t commandIndex,
                                                                 const std::string& definitionPath) noexcept = 0;
  // Runs the script to its end.
  virtual ScriptRunResult RunScript(const ScriptRunInputs& inputs) noexcept = 0;
  // The setup-cache post-processing once the script has returned normally.
  virtual void AfterScript(const ScriptRunInputs& inputs, const ScriptRunResult& result) noexcept = 0;
};

// The run environment of the launcher's folders, its support folder (with a trailing backslash)
// and its command line.
script::RunEnvironment MakeRunEnvironment(const LauncherPaths& paths, const std::string& supportFolder,
                                          const CommandLine& commandLine);

}  // namespace vantrel::launcher
