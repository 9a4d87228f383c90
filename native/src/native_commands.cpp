#include "vantrel/native/native_commands.h"

#include <array>
#include <optional>
#include <utility>

#include "native_run.h"
#include "vantrel/native/change_set.h"
#include "vantrel/native/undo_log.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/diagnostic_log.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::native {

namespace {

using script::CommandContext;
using Services = std::shared_ptr<const NativeServices>;

constexpr std::string_view kSourceContext = "Native Engine Source Acquisition";

// The install commands of the change set, and "Advertised Shortcut", which takes the shortcut's
// path but has no value list: it records an empty one that does nothing when applied.
constexpr std::array<std::string_view, 15> kInstallCommands{
    "Write Registry",        "Install Files",   "Create Folder",    "Install Assembly",    "Install Service",
    "Control Service",       "Delete Files",    "Set Environment",  "Edit INI File",       "Create ODBC DSN",
    "Copy/Move Local Files", "Create Shortcut", "Create File Type", "Install ODBC Driver", "Advertised Shortcut"};

bool LoggingNamesALog(const script::TVariableManager& store) {
  const std::string logging = store.Get("NATIVE_LOGGING");
  return !logging.empty() && !script::IEquals(logging, "FALSE");
}

// The exit code of a run that a failed install command ends before the script could report its
// own result: deployment tools must not read it as success. Both ways such a command fails (the
// user's cancel, sources not found) are what "Apply Changes" reports as CANCEL.
constexpr int kExitUserCancelled = 1602;

void EndWithFailureCode(CommandContext& command, int code) {
  if (command.Run().ExitCode() == 0) command.SetExitCode(code);
}

// Ends the run after a failed install command. The rollback (when enabled) has been requested by
// the command itself, so the failure path does not request a second one.
void FailInstallCommand(CommandContext& command) {
  command.SetAbortedOnError(command.ActionContext());
  EndWithFailureCode(command, kExitUserCancelled);
  command.EndScript();
}

void InstallCommand(CommandContext& command, const NativeServices& services) {
  script::TVariableManager& store = command.Store();
  // Outside native mode the commands feed the installer database, which is not built yet.
  if (!NativeMode(store)) return;
  const bool deferred = DeferredMode(store);
  // A missing header is the script's fault and is reported before anything else.
  if (IsFileBearingCommand(command.Name())) (void)CommandHeader(command.Run().Script(), command.Index());
  if (!deferred && IsFileBearingCommand(command.Name()) && !detail::CheckSources(command.Run(), kSourceContext)) {
    if (command.AbortOnError()) {
      EndWithFailureCode(command, kExitUserCancelled);
      command.AbortRun();
    }
    return;
  }
  if (RecordOrApply(command, services, deferred)) return;
  if (RollbackEnabled(store)) (void)RequestApply(command.Run(), services, kRequestRollback, command.Index());
  FailInstallCommand(command);
}

// Writes the pending undo records at the log base, where there is one: without a cache folder and
// without NATIVE_LOGGING naming a log the base is no full path, and they stay in memory.
void WriteUndoLog(script::ScriptRun& run, const NativeServices& services) {
  NativeState& state = RunNativeState(run);
  if (state.pendingUndo.empty()) return;
  Machine& machine = detail::PrepareMachine(run, services);
  const std::unique_ptr<ApplyHost> host = MakeMainThreadApplyHost(run, services);
  const std::string base = LogBase(*host, machine, state);
  if (base.find('\\') == std::string::npos) {
    script::LogLine("      native undo log not written: no cache folder and no NATIVE_LOGGING log for \"" + base +
                    "\"");
    return;
  }
  (void)FlushUndoLog(machine, state, base);
}

void ApplyChanges(CommandContext& command, const NativeServices& services) {
  script::TVariableManager& store = command.Store();
  // Outside native mode this is the installer session, which is not built yet.
  if (!NativeMode(store)) return;
  script::ScriptRun& run = command.Run();
  NativeState& state = RunNativeState(run);
  const std::string_view resultVariable = command.Variable(2);
  const bool install = command.Flag(3);
  const bool uninstall = command.Flag(4);
  const bool deferred = DeferredMode(store);

  int code = kOutcomeDone;
  if (deferred && install && !detail::CheckSources(run, command.ActionContext())) {
    if (!resultVariable.empty()) command.SetResult(resultVariable, ResultText(kOutcomeFailed));
    return;
  }

  const bool keepPins = uninstall && LoggingNamesALog(store);
  if (!keepPins) (void)RequestApply(run, services, kRequestUnpin, command.Index());
  if (uninstall) {
    code = RequestApply(run, services, kRequestUninstall, command.Index()) ? state.outcome : kOutcomeFailed;
  }
  if (install && deferred) {
    const bool applied = RequestApply(run, services, kRequestDelayedInstall, command.Index());
    const int outcome = state.outcome;
    std::string error = state.lastError;
    if (!applied && RollbackEnabled(store)) {
      (void)RequestApply(run, services, kRequestRollback, command.Index());
      // The install's error is the one to report, not the rollback's.
      state.lastError = std::move(error);
    }
    code = applied ? outcome : kOutcomeFailed;
  }

  std::string error = state.lastError;
  if (error.empty() && code == kOutcomeFailed) error = command.Message(script::kMsgSetupCancelled);
  if (code == kOutcomeDone && state.restartRequired) code = 2;
  if (!error.empty()) command.SetResult("LASTERROR", error);
  if (!resultVariable.empty()) {
    command.SetResult(resultVariable, ResultText(code));
    if (code == 2) command.SetResult("REBOOTCOMPUTER", "TRUE");
  }

  const bool succeeded = code == kOutcomeDone || code == 2;
  if (uninstall && LoggingNamesALog(store)) {
    if (succeeded) {
      const std::string root = services.cacheRoot ? services.cacheRoot(run) : std::string();
      (void)CleanUpForeignLog(detail::PrepareMachine(run, services), store.Get("NATIVE_LOGGING"),
                              store.Get("NATIVE_OLDLOG"), root, [](std::string_view line) { script::LogLine(line); });
    }
    return;
  }
  // The setup-cache tail is not built yet; of it, the undo records of the install are written out.
  if (succeeded) WriteUndoLog(run, services);
}

std::optional<RegistryRoot> DeleteRegistryRoot(std::string_view code) {
  if (code == "0") return RegistryRoot::kClassesRoot;
  if (code == "1") return RegistryRoot::kCurrentUser;
  if (code == "2") return RegistryRoot::kLocalMachine;
  if (code == "3") return RegistryRoot::kUsers;
  if (code == "4") return RegistryRoot::kCurrentConfig;
  return std::nullopt;
}

// Acts at once in both engines and reports nothing. In native mode it goes through the run's
// machine, so a rollback of the run restores what it deleted.
void DeleteRegistry(CommandContext& command, const NativeServices& services) {
  const std::string key = command.Path(2);
  if (key.empty()) {
    // An empty key would name the whole root.
    script::LogLine("      Delete Registry: the key \"" + command.Raw(2) + "\" is empty, nothing deleted");
    return;
  }
  const std::optional<RegistryRoot> root = DeleteRegistryRoot(command.Expanded(1));
  if (!root) {
    script::LogLine("      Delete Registry: unknown root \"" + command.Expanded(1) + "\", nothing deleted");
    return;
  }
  std::shared_ptr<Machine> plain;
  Machine* machine = nullptr;
  if (NativeMode(command.Store())) {
    machine = &detail::PrepareMachine(command.Run(), services);
  } else {
    if (!services.makeMachine) return;
    plain = services.makeMachine();
    machine = plain.get();
  }
  if (machine == nullptr) return;
  const bool x64 = command.BitnessMode() != script::kBitnessWin32;
  machine->SetBitness(command.BitnessMode());
  if (command.Flag(4)) {
    (void)(x64 ? machine->DeleteTree(*root, key) : machine->DeleteKey(*root, key));
  } else if (machine->KeyExists(*root, key)) {
    (void)machine->DeleteValue(*root, key, command.Path(3));
  }
  machine->SetBitness(script::kBitnessWin32);
}

// The native engine's half of the command: parameter 1 "Win32", 2 "ia64", 3 "x64", the last true
// one wins. The engine knows no Itanium view; "ia64" is a 64-bit mode like "x64".
void Set64BitMode(CommandContext& command) {
  std::string mode = command.BitnessMode();
  if (command.Flag(1)) mode = script::kBitnessWin32;
  if (command.Flag(2)) mode = script::kBitnessX64;
  if (command.Flag(3)) mode = script::kBitnessX64;
  command.Run().SetBitnessMode(mode);
}

}  // namespace

std::string_view ResultText(int code) noexcept {
  switch (code) {
    case kOutcomeUnexpected:
      return "ERROR";
    case kOutcomeFailed:
      return "CANCEL";
    case kOutcomeDone:
      return "COMPLETE";
    case 2:
      return "REBOOT";
    default:
      return "ERROR";
  }
}

void RegisterNativeCommands(script::CommandTable& table, NativeServices services) {
  const Services shared = std::make_shared<const NativeServices>(std::move(services));
  for (std::string_view name : kInstallCommands) {
    table.Register(std::string(name), [shared](CommandContext& c) { InstallCommand(c, *shared); });
  }
  table.Register("Advertised File Type", [](CommandContext&) {});
  table.Register("Apply Changes", [shared](CommandContext& c) { ApplyChanges(c, *shared); });
  table.Register("Delete Registry", [shared](CommandContext& c) { DeleteRegistry(c, *shared); });
  table.Register("Set 64 Bit Mode", Set64BitMode);
}

void AddNativeHooks(script::RunHooks& hooks, NativeServices services) {
  const Services shared = std::make_shared<const NativeServices>(std::move(services));
  hooks.rollback = [shared, previous = std::move(hooks.rollback)](script::ScriptRun& run) {
    const script::TVariableManager& store = run.Store();
    // Only a run that changed something through the native engine has anything to roll back.
    if (NativeMode(store) && RollbackEnabled(store) && detail::RunExtension(run).applied) {
      (void)RequestApply(run, *shared, kRequestRollback, 0);
    }
    if (previous) previous(run);
  };
  hooks.assignNativeLogging = [shared](script::ScriptRun& run, std::string_view before, std::string_view value) {
    Machine& machine = detail::PrepareMachine(run, *shared);
    return OnNativeLoggingAssigned(machine, RunNativeState(run), ProductCode(run), before, value);
  };
}

}  // namespace vantrel::native
