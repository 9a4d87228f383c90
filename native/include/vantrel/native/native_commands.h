#pragma once
// The native engine's script commands: the install commands that record or apply change records,
// "Apply Changes" on the native path, "Delete Registry", "Set 64 Bit Mode", and the interpreter's
// rollback and native-log hooks.
//
// The commands stay portable: what touches the machine or the screen arrives as factories and
// functions in NativeServices, which the launcher fills with the Windows machine, the journal and
// the five-button box, and host tests fill with fakes. The run's NativeState lives in a run
// extension; its journal is committed when the run ends, whichever way it ends.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/native/apply_host.h"
#include "vantrel/native/apply_operations.h"
#include "vantrel/native/machine.h"
#include "vantrel/native/native_state.h"
#include "vantrel/script/command_context.h"
#include "vantrel/script/run_environment.h"

namespace vantrel::native {

// The machine every change of the run goes through, and the run's journal (null: none).
struct JournaledMachine {
  std::shared_ptr<Machine> machine;
  std::shared_ptr<RunJournal> journal;
};

using ApplyFunction = std::function<int(ApplyHost&, NativeState&, Machine&, const ApplyRequest&)>;
using BoxFunction =
    std::function<BoxAnswer(std::intptr_t owner, BoxKind kind, std::string_view text, std::string_view caption)>;

struct NativeServices {
  // The machine of the run, made once per run on first need. Required for native mode.
  std::function<std::shared_ptr<Machine>()> makeMachine;
  // Wraps the machine in the run's journal; empty: changes go to the machine unjournaled.
  std::function<JournaledMachine(std::shared_ptr<Machine> machine, script::ScriptRun& run)> makeJournal;
  // The five-button box, called on the main thread; empty: every question answers Cancel.
  BoxFunction showBox;
  // The apply thread's body; tests put a stub here.
  ApplyFunction runApply = RunApply;
  // The cache root (trailing backslash): the product's cache folder is the root + REVISIONCODE + "\",
  // the default log base lies in it and the foreign-log clean-up stays inside it. Empty function
  // or text: no cache yet, and the undo log is written only where NATIVE_LOGGING names one.
  std::function<std::string(script::ScriptRun&)> cacheRoot;
};

// Registers the install commands, "Advertised Shortcut", "Advertised File Type", "Apply Changes",
// "Delete Registry" and "Set 64 Bit Mode".
void RegisterNativeCommands(script::CommandTable& table, NativeServices services);
// Fills the rollback hook (a failure path requests "ROLLBACK" when native mode and rollback are
// both on) and the assignNativeLogging hook (the undo log follows NATIVE_LOGGING).
void AddNativeHooks(script::RunHooks& hooks, NativeServices services);

// PRODUCTCODE, or the run's identity while the variable is still empty.
std::string ProductCode(script::ScriptRun& run);

// The run's native state, created on first use (its machine is made before the first apply).
NativeState& RunNativeState(script::ScriptRun& run);

// The run's services for native-engine work on the main thread (no apply thread running): the
// undo-log flushes and log checks between commands. Lives no longer than the run.
std::unique_ptr<ApplyHost> MakeMainThreadApplyHost(script::ScriptRun& run, const NativeServices& services);

// Request names of RecordOrApply.
inline constexpr std::string_view kRequestDelayedInstall = "DELAYEDINSTALL";
inline constexpr std::string_view kRequestUninstall = "UNINSTALL";
inline constexpr std::string_view kRequestRollback = "ROLLBACK";
inline constexpr std::string_view kRequestPin = "PIN";
inline constexpr std::string_view kRequestUnpin = "UNPIN";

// The command at hand: appended to the change set (deferred) or applied at once. False only when
// the user cancelled an immediate apply while ABORTONERROR holds.
[[nodiscard]] bool RecordOrApply(script::CommandContext& command, const NativeServices& services, bool deferred);
// A request ("DELAYEDINSTALL", "UNINSTALL", "ROLLBACK", "PIN", "UNPIN") on the apply thread; the
// outcome code is left in the state. False only through a cancel while ABORTONERROR holds.
[[nodiscard]] bool RequestApply(script::ScriptRun& run, const NativeServices& services, std::string_view request,
                                std::size_t commandIndex);

// The result text of an outcome code of "Apply Changes": -1 "ERROR", 0 "CANCEL", 1 "COMPLETE",
// 2 "REBOOT".
std::string_view ResultText(int code) noexcept;

}  // namespace vantrel::native
