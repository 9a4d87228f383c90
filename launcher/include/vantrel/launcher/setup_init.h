#pragma once
// The launcher sequence: from process start to the end of the run, on the main thread. It works out
// the folders, reads the command line, creates the support folder, shows the start windows, reads
// the script payload appended to the executable, unpacks the payload archive, copies the package
// files, has the dialogs preloaded, hands everything to the script engine and removes the support
// folder again. Each step is traced in the diagnostic log, and a closing tag is written only once
// its step has succeeded, so the log's last line tells where a run stopped.

#include <windows.h>

#include <string>

#include "vantrel/launcher/engine_hooks.h"

namespace vantrel::launcher {

// Exit codes of the launcher's own early stops.
inline constexpr int kExitNoPayload = 13;        // the executable carries no script
inline constexpr int kExitArchiveMissing = 14;   // the payload archive does not exist
inline constexpr int kExitArchiveFailure = 15;   // the setup resources could not be unpacked

// What the sequence needs from its process; tests fill it to run the sequence in their own.
struct LauncherEnvironment {
  std::string exePath;         // the executable that carries the payload
  std::string rawCommandLine;  // as GetCommandLineA gives it
  std::string tempFolder;      // empty: the system's temporary folder
  HINSTANCE instance = nullptr;          // registers the start windows' classes
  HMODULE logoResourceModule = nullptr;  // module with the built-in logo resource
};

LauncherEnvironment CurrentProcessEnvironment(HINSTANCE instance);

struct LauncherOutcome {
  int exitCode = 0;
  // End the process at once (TerminateProcess) with the exit code: another setup instance was
  // running, the script was rejected, or the installation medium went away.
  bool terminateAtOnce = false;
};

LauncherOutcome RunLauncher(const LauncherEnvironment& environment, ScriptEngine& engine);

}  // namespace vantrel::launcher
