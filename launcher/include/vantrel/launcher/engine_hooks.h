#pragma once
// The hand-over from the launcher to the dialog layer and the script interpreter. The launcher
// prepares everything (support folder, payload, package copies), then calls these in order:
// InitialiseDialogs once, PreloadDialog for every active "Display Dialog" command, RunScript, and
// AfterScript for the setup-cache post-processing. All calls are on the main thread.
//
// Like every boundary into other subsystems, the calls never throw: a script error is reported by
// the interpreter itself and ends the run through its result.

#include <cstddef>
#include <string>

#include "vantrel/launcher/command_line.h"
#include "vantrel/script/compiled_script.h"
#include "vantrel/script/run_environment.h"

namespace vantrel::launcher {

struct ScriptRunInputs {
  // The command list, identifiers, disable flags, parameter section and plug-in folders.
  const script::CompiledScript* script = nullptr;
  // The switches, CMDLINE, the silent flag and the NAME=VALUE overrides in argument order.
  const CommandLine* commandLine = nullptr;
  std::string msiFile;         // support folder + base name + ".msi" (MSIFILE)
  std::string exePath;         // the launcher executable
  std::string launcherFolder;  // with a trailing backslash (EXEDIR)
  std::string baseName;        // the executable's name without extension
  std::string tempFolder;      // TEMPDIR, with a trailing backslash
  std::string supportFolder;   // SUPPORTDIR, with a trailing backslash
  std::string dataFolder;      // launcher folder + "data\"
};

// How the launcher finishes after the script engine returned.
enum class RunEnding {
  kNormal,           // finish the sequence and end with the exit code
  kAnotherInstance,  // the single-instance guard found a running setup: finish the sequence, then
                     // end the process at once with exit code 0
  kEndAtOnce,        // end the process at once with the exit code, nothing more (a rejected script)
  kMediaEjected,     // the installation medium went away; the setup cache is already saved: free,
                     // delete the support folder and end the process at once with the exit code
};

struct ScriptRunResult {
  int exitCode = 0;  // what the script left (Terminate with Exit Code and the like)
  RunEnding ending = RunEnding::kNormal;
};

class ScriptEngine {
 public:
  virtual ~ScriptEngine() = default;
  // Dialog layer start: the hidden main window and the cancel flag.
  virtual void InitialiseDialogs(const ScriptRunInputs& inputs) noexcept = 0;
  // Loads the dialog of command commandIndex from its definition file.
  virtual void PreloadDialog(const ScriptRunInputs& inputs, std::size_t commandIndex,
                             const std::string& definitionPath) noexcept = 0;
  // Runs the script to its end.
  virtual ScriptRunResult RunScript(const ScriptRunInputs& inputs) noexcept = 0;
  // The setup-cache post-processing once the script has returned normally.
  virtual void AfterScript(const ScriptRunInputs& inputs, const ScriptRunResult& result) noexcept = 0;
};

// What the interpreter receives of the launcher's state.
script::RunEnvironment ToRunEnvironment(const ScriptRunInputs& inputs);

}  // namespace vantrel::launcher
