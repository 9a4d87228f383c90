#pragma once
// The contract between the interpreter and the commands it runs.
//
// A command is a handler selected by its exact (case-sensitive) name in a CommandTable. A command
// family registers its handlers once, before the run starts, and keeps any per-run state of its
// own in a run extension:
//
//   void RegisterTextCommands(CommandTable& table) {
//     table.Register("Convert Case", [](CommandContext& c) {
//       const std::string_view variable = c.Variable(1);
//       std::string value = c.Store().Get(variable);
//       ...
//       c.SetResult(variable, value);
//     });
//   }
//
// A handler:
// - reads its parameters through the context: raw, expanded, translated, path-cleaned, as a flag,
//   or as a variable name (bare or "$NAME$");
// - stores results with SetResult (Initialise empty when missing, then Assign with the context
//   "<command name> Action");
// - reports failures through its own result variables; a failure it treats as fatal consults
//   AbortOnError() and ends the run with AbortRun();
// - throws ScriptError (or any std::exception) for an error the run cannot survive: the interpreter
//   shows the run-time error message with the command's source line and ends the run;
// - may ask the run to end after it returns (EndScript).
//
// Handlers run on the main thread. Long work goes to one worker thread (WorkerThread,
// worker_thread.h) that the handler waits for with WaitForWorker.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vantrel/script/compiled_script.h"
#include "vantrel/script/run_environment.h"
#include "vantrel/script/run_extensions.h"
#include "vantrel/script/run_host.h"
#include "vantrel/script/variable_manager.h"
#include "vantrel/script/worker_thread.h"

namespace vantrel::script {

inline constexpr std::string_view kBitnessWin32 = "Win32";
inline constexpr std::string_view kBitnessX64 = "x64";

// Instance identity of the run: initially the compiled script's, replaced by the bootstrap.
struct RunIdentity {
  std::string productCode;
  std::string revisionCode;
  std::string titleForFolders;
};

// The state of one script run that commands and subsystem hooks share. The interpreter owns it;
// tests of a command family create one directly and run handlers against it.
class ScriptRun {
 public:
  ScriptRun(const CompiledScript& script, TVariableManager& store, RunHost& host, RunEnvironment environment,
            RunHooks hooks = {});
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;
  ~ScriptRun();

  const CompiledScript& Script() const noexcept { return script_; }
  TVariableManager& Store() const noexcept { return store_; }
  RunHost& Host() const noexcept { return host_; }
  const RunEnvironment& Environment() const noexcept { return environment_; }
  const RunHooks& Hooks() const noexcept { return hooks_; }
  RunIdentity& Identity() noexcept { return identity_; }

  // Parameter k (from 1) of command i, as stored; empty past the command's record.
  const std::string& Parameter(std::size_t i, std::size_t k) const noexcept;
  // "<name of command i> Action", the assignment context of its results.
  const std::string& ActionContext(std::size_t i) const noexcept;

  // Run switches, read back from their variables before every command.
  bool Silent() const noexcept { return silent_; }
  void SetSilent(bool silent);
  const std::string& Language() const noexcept { return language_; }
  void SetLanguage(std::string language) { language_ = std::move(language); }
  void SetTitle(std::string_view title, bool zephLogo);
  // Caption of engine message boxes: TITLE + " - Vantrel Wizard", or TITLE alone with ZEPHLOGO.
  const std::string& WindowTitle() const noexcept { return windowTitle_; }

  // Engine message table slot in the active language.
  std::string Message(std::size_t slot) const;
  // The text translated into the active language (unchanged when none is active).
  std::string Translate(std::string_view text, std::size_t commandIndex, std::size_t position) const;

  // A message box with the window title as caption, the taskbar showing attention meanwhile.
  int ShowMessage(std::string_view text, unsigned style);

  // "Win32" or "x64": registry view and file-system redirection of the install commands.
  const std::string& BitnessMode() const noexcept { return bitnessMode_; }
  void SetBitnessMode(std::string_view mode) { bitnessMode_ = std::string(mode); }

  // The process exit code the launcher ends with.
  int ExitCode() const noexcept { return exitCode_; }
  void SetExitCode(int code) noexcept { exitCode_ = code; }
  // Ends the run after the current command.
  void RequestEnd() noexcept { endRequested_ = true; }
  bool EndRequested() const noexcept { return endRequested_; }

  // Download time-out in seconds (ZEPH_TIMEOUT).
  int DownloadTimeoutSeconds() const noexcept { return downloadTimeout_; }
  void SetDownloadTimeoutSeconds(int seconds) noexcept { downloadTimeout_ = seconds; }

  // Names Set Variable marked for saving with the setup cache, in first-marked order.
  std::vector<std::string>& PersistedVariables() noexcept { return persisted_; }
  // Per-command execution states of the change-recording commands, from the compilation pass.
  std::vector<std::string>& ExecutionStates() noexcept { return executionStates_; }

  // Wizard navigation: Display Dialog reports its button result here while a wizard loop runs.
  bool WizardNavigationActive() const noexcept { return wizardActive_; }
  // "NEXT" steps forward, "BACK" back, "CANCEL" leaves the loop; other results change nothing.
  void SetWizardResult(std::string_view result) noexcept;

  RunExtensions& Extensions() noexcept { return extensions_; }

 private:
  friend class Interpreter;

  const CompiledScript& script_;
  TVariableManager& store_;
  RunHost& host_;
  RunEnvironment environment_;
  RunHooks hooks_;
  RunIdentity identity_;
  std::vector<std::pair<std::size_t, std::size_t>> records_;  // per command: identifier line, parameter count
  std::vector<std::string> actionContexts_;
  bool silent_ = false;
  std::string language_;
  std::string windowTitle_;
  std::string bitnessMode_{kBitnessWin32};
  int exitCode_ = 0;
  bool endRequested_ = false;
  int downloadTimeout_ = 10;
  std::vector<std::string> persisted_;
  std::vector<std::string> executionStates_;
  bool wizardActive_ = false;
  int wizardDirection_ = 1;
  RunExtensions extensions_;
};

// One command being run: its identity, its parameters, and the services of the run.
class CommandContext {
 public:
  CommandContext(ScriptRun& run, std::size_t index) noexcept : run_(run), index_(index) {}

  ScriptRun& Run() const noexcept { return run_; }
  std::size_t Index() const noexcept { return index_; }
  std::string_view Name() const noexcept { return run_.Script().CommandName(index_); }
  std::string_view Id() const noexcept { return run_.Script().CommandId(index_); }

  // Parameters, k from 1.
  const std::string& Raw(std::size_t k) const noexcept { return run_.Parameter(index_, k); }
  std::string Expanded(std::size_t k) const;
  // Expanded, every substituted value enclosed in double quotes.
  std::string ExpandedQuoted(std::size_t k) const;
  // Translated into the active language as the command's translatable text number position, then
  // expanded.
  std::string Translated(std::size_t k, std::size_t position) const;
  // Expanded, then doubled backslashes collapsed (a leading UNC "\\" survives).
  std::string Path(std::size_t k) const;
  std::string TranslatedPath(std::size_t k, std::size_t position) const;
  // Truth test of the expanded parameter.
  bool Flag(std::size_t k) const;
  // A variable named by the parameter, bare or as a reference ("$NAME$" gives NAME).
  std::string_view Variable(std::size_t k) const noexcept { return VariableName(Raw(k)); }

  // Results. Both Initialise a missing variable empty first.
  void SetResult(std::string_view variable, std::string_view value) const;
  void DefineResult(std::string_view variable) const;
  // "<command name> Action".
  const std::string& ActionContext() const noexcept;

  TVariableManager& Store() const noexcept { return run_.Store(); }
  RunHost& Host() const noexcept { return run_.Host(); }
  const RunEnvironment& Environment() const noexcept { return run_.Environment(); }
  bool Silent() const noexcept { return run_.Silent(); }
  const std::string& BitnessMode() const noexcept { return run_.BitnessMode(); }
  template <typename T>
  T& Extension() {
    return run_.Extensions().Get<T>();
  }

  // Commands marked "(fs)": 64-bit file-system redirection is off while the returned scope lives,
  // unless the bitness mode is "Win32".
  std::unique_ptr<RedirectionScope> SuspendRedirectionUnlessWin32() const;

  // ABORTONERROR and ABORTEDONERROR.
  bool AbortOnError() const;
  bool AbortedOnError() const;
  void SetAbortedOnError(std::string_view context) const;
  // A fatal failure under ABORTONERROR: rolls the installation back, sets ABORTEDONERROR and ends
  // the run after this command.
  void AbortRun() const;
  // The common end of a long operation the user cancelled: unless ABORTEDONERROR is already set or
  // the run is silent, shows "Setup cancelled"; then AbortRun() when ABORTONERROR holds, otherwise
  // sets ABORTEDONERROR to "TRUE" with the given context. Returns true when the run ends.
  bool HandleCancellation(std::string_view context) const;

  void EndScript() const noexcept { run_.RequestEnd(); }
  void SetExitCode(int code) const noexcept { run_.SetExitCode(code); }

  int ShowMessage(std::string_view text, unsigned style) const { return run_.ShowMessage(text, style); }
  std::string Message(std::size_t slot) const { return run_.Message(slot); }

  // Waits for the started worker on the main thread: passes the user's cancel on, serves the
  // worker's synchronised calls and gives up on a worker that stays silent after the stop request
  // (worker_thread.h).
  WaitResult WaitForWorker(WorkerThread& worker) const { return worker.Wait(run_); }

 private:
  ScriptRun& run_;
  std::size_t index_;
};

using CommandHandler = std::function<void(CommandContext&)>;

// Handlers by exact command name. Filled before the run; read-only while it runs.
class CommandTable {
 public:
  // Throws std::logic_error when the name is taken: two families must not claim one command.
  void Register(std::string name, CommandHandler handler);
  // nullptr for a name without handler (the interpreter skips such commands).
  const CommandHandler* Find(std::string_view name) const;
  std::size_t Size() const noexcept { return handlers_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, CommandHandler, Hash, std::equal_to<>> handlers_;
};

// The commands the interpreter module implements besides flow control: Set Variable, Terminate
// Install, Terminate with Exit Code, Mathematics, Evaluate Expression.
void RegisterInterpreterCommands(CommandTable& table);

// Engine message slots the script engine shows itself.
inline constexpr std::size_t kMsgLocateSources = 16;
inline constexpr std::size_t kMsgGeneralSetupFailure = 18;
inline constexpr std::size_t kMsgRuntimeError = 19;
inline constexpr std::size_t kMsgSetupCancelled = 115;

}  // namespace vantrel::script
