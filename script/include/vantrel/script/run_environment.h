#pragma once
// What a script run receives from the launcher (RunEnvironment), and the points where the other
// subsystems join a run (RunHooks). Every hook is optional: an empty one does nothing, so a
// subsystem joins by filling in its own members (see the registration functions of each
// subsystem) and the interpreter does not change.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/script/command_line_override.h"
#include "vantrel/script/condition.h"

namespace vantrel::script {

class ScriptRun;

// The watchdog interval of the hidden main window: how long a worker asked to stop may stay silent
// (publish no progress) before the wait gives up on it.
inline constexpr std::chrono::milliseconds kWorkerWatchdogInterval{5000};

// Folders end with a backslash.
struct RunEnvironment {
  std::string launcherFile;           // full path of the running setup.exe (EXEFILE)
  std::string launcherFolder;         // its folder (EXEDIR, ROOTDIR)
  std::string baseName;               // its file name without extension ("setup")
  std::string tempFolder;             // TEMPDIR
  std::string supportFolder;          // SUPPORTDIR: the run's private folder of payload files
  std::string dataFolder;             // launcher folder + "data\"
  std::string alternativeDataFolder;  // /p=; empty when not given
  std::string msiFile;                // support folder + base name + ".msi" (MSIFILE)
  std::string commandTail;            // CMDLINE
  std::string logFile;                // /l=; empty when there is no diagnostic log
  std::string groupPolicyPath;        // /g=, as given
  std::string wrapperPath;            // /m=, as given
  std::vector<CommandLineOverride> overrides;  // in argument order; a repeated name gives a second pair
  bool silent = false;                // /s or /qn
  // kWorkerWatchdogInterval; tests shorten it.
  std::chrono::milliseconds workerWatchdogInterval = kWorkerWatchdogInterval;
};

struct RunHooks {
  // Run preparation, in the order the interpreter calls them.
  std::function<void(ScriptRun&)> resetRunLists;             // native-engine and component lists
  std::function<void(ScriptRun&)> bootstrap;                 // instance identity, maintenance state
  std::function<void(ScriptRun&)> definePredefinedComponent;
  std::function<void(ScriptRun&)> runSetUp;                  // maintenance and patch detection, Run/RunOnce
                                                              // clean-up, install-command markers
  // Language selection at start; false when the user cancelled it (the run then ends at once).
  std::function<bool(ScriptRun&)> selectLanguage;

  // Read back before every command, called when the value changed.
  std::function<void(ScriptRun&, std::string_view language)> loadLanguage;
  std::function<void(ScriptRun&, std::string_view folder)> applyCacheOverride;
  std::function<void(std::string_view logFile)> setLogFile;
  // Before every command, after ABORT is refreshed: the progress display check of a modeless
  // dialog.
  std::function<void(ScriptRun&)> beforeCommand;

  // Set Variable side effects.
  std::function<void(ScriptRun&)> refreshProgress;   // PROGRESS or PROGRESSTEXT set by the script
  std::function<void(ScriptRun&)> openNativeLogs;    // NATIVE_LOGGING set to something but "FALSE"
  // NATIVE_LOGGING is about to change from before to value: returns the value to assign (the
  // native logs put the empty text in place of a log they cannot open). Called before the
  // assignment, and before openNativeLogs.
  std::function<std::string(ScriptRun&, std::string_view before, std::string_view value)> assignNativeLogging;

  // Rolls the installation back before an aborted run ends.
  std::function<void(ScriptRun&)> rollback;
  // Retrieves a folder of the data as web media (build kind 2) before a command uses it.
  std::function<void(ScriptRun&, std::string_view folder)> acquireWebMedia;

  // The user interface of the dialog layer.
  std::function<std::intptr_t()> currentDialogWindow;             // 0 when no dialog is shown
  std::function<void(bool on, bool error)> setTaskbarAttention;   // around engine message boxes
  std::function<void(ScriptRun&)> freeDialogs;
  // Brackets every wait of the main thread for a worker (native apply, plug-in, file search,
  // installer session): the dialog on screen polls the worker's progress while it is set.
  std::function<void(ScriptRun&, bool running)> workerRunning;
  std::function<void()> hideTrayIcon;

  // Saves the setup cache when the installation medium was removed during the run.
  std::function<void(ScriptRun&)> saveSetupCache;

  // Engine message table slot in the active language; when empty the built-in English texts of
  // the few slots the script engine itself shows are used.
  std::function<std::string(std::size_t slot)> message;
  // Translation of user-facing command parameters, used while a language is active.
  CommandTextTranslator translateCommandText;
};

}  // namespace vantrel::script
