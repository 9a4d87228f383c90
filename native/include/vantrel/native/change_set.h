#pragma once
// Recording of the install commands: each command's resolved values (the value list), the weight
// a deferred apply adds to its progress scale, the command header that names a file group, and
// the engine switches the command family reads before every command.
//
// Values are resolved when the command is recorded, on the main thread: a deferred record keeps
// what the variables held then, even when the script changes them before "Apply Changes".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/native/machine.h"
#include "vantrel/native/native_state.h"
#include "vantrel/script/command_context.h"

namespace vantrel::native {

// ---- Engine switches, read from the store at the moment of the call.
// NATIVE_ENGINE is "TRUE" (any case).
bool NativeMode(const script::TVariableManager& store);
// DELAYUNTIL_APPLYCHANGES is "TRUE" (any case).
bool DeferredMode(const script::TVariableManager& store);
// NATIVE_ROLLBACK is anything but "FALSE" (any case).
bool RollbackEnabled(const script::TVariableManager& store);

// ---- Command headers (compiled script section 22: pairs of header, command index).
inline constexpr std::string_view kCommandHeadersMissing =
    "Unable to obtain command headers. Please rebuild your project.";
// The header of the command at index; throws script::ScriptError with kCommandHeadersMissing when
// the table has no entry for it.
std::string CommandHeader(const script::CompiledScript& script, std::size_t index);
// "Install Files", "Install Assembly", "Install Service", "Install ODBC Driver": the commands whose
// first value is their header and whose files come from the data folder.
bool IsFileBearingCommand(std::string_view name);

// ---- Value lists
// The commands that have a value list (the install commands of the change set).
bool HasValueList(std::string_view name);
// The command's resolved values, positions as the apply reads them; empty for any other command.
// Throws as CommandHeader does for a header command without header.
std::vector<std::string> BuildValueList(const script::CommandContext& command);

// The text before / after the first "|" (the whole text and "" when there is none).
std::string_view BeforeBar(std::string_view text) noexcept;
std::string_view AfterBar(std::string_view text) noexcept;

// ---- Weights added to the deferred weight total at recording.
// The fixed weight of a command (0 for "Copy/Move Local Files" and every command without one).
std::uint64_t FixedRecordingWeight(std::string_view name) noexcept;
// "Copy/Move Local Files": the bytes of the files its values select (source folder, mask, recurse
// flag), listed through the machine in the bitness mode the record is applied in.
std::uint64_t LocalFilesWeight(Machine& machine, std::string_view bitness, const std::vector<std::string>& values);
// "Install Files": the bytes of its file group's sources in the data folder. The copy reports
// every byte it writes, so without them a deferred apply's bar would be full at its first file.
// Sources missing at recording count nothing.
std::uint64_t InstallFilesWeight(Machine& machine, const NativeState& state, const std::vector<std::string>& values);

// The change record of the command with these values, in the run's current bitness mode.
ChangeRecord MakeChangeRecord(const script::CommandContext& command, const std::vector<std::string>& values);

}  // namespace vantrel::native
