#pragma once
// The undo log: undo records in memory, the four parallel log files of a log base, and the log
// base itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/native/apply_host.h"
#include "vantrel/native/machine.h"
#include "vantrel/native/native_state.h"

namespace vantrel::native {

// The predefined key handles as signed decimals ("-2147483648" for HKEY_CLASSES_ROOT ...): the
// root field of registry and environment undo data.
std::string RootHandleText(RegistryRoot root);
std::optional<RegistryRoot> RootFromHandleText(std::string_view text);
// "HKEY_LOCAL_MACHINE" and friends.
std::string RootName(RegistryRoot root);

// Builds the undo record of a change ("Write Registry", "Create File", ...) and appends it to
// state.pendingUndo. Registry and folder changes walk the machine for the keys and folders that
// do not exist yet (call before the change). A change name without undo appends nothing.
void AddUndoRecord(NativeState& state, Machine& machine, std::string_view change,
                   const std::vector<std::string>& items, std::string_view bitness);
void DropLastUndoRecord(NativeState& state);

// The four files of a log base.
std::vector<std::string> LogFileNames(std::string_view base);  // elements, data, weight, bitness

struct UndoLogRead {
  std::vector<UndoRecord> records;
  bool repaired = false;  // the files were not aligned and were cut back to the whole records
};
// Reads the four files whole; nullopt when one is missing or unreadable. Files of different line
// counts are cut back (on disk too) to the shortest whole record count.
std::optional<UndoLogRead> ReadUndoLog(Machine& machine, std::string_view base);
// Appends records to the four files (created when missing), each file handed to the system.
ErrorCode AppendUndoLog(Machine& machine, std::string_view base, const std::vector<UndoRecord>& records);
// The file text of one field of records: one item per line, CR LF.
std::string FormatLogLines(const std::vector<std::string>& items);
// The lines of a log file's text; a trailing line without CR LF counts only when not empty.
std::vector<std::string> ParseLogLines(std::string_view text);

// True when all four files exist; with create and none of them existing, creates all four empty.
bool CompleteLogExists(Machine& machine, std::string_view base, bool create);
// Writes state.pendingUndo to the base's files and empties it; returns the folder it had to
// create for them (empty when none).
std::string FlushUndoLog(Machine& machine, NativeState& state, std::string_view base);
// NATIVE_LOGGING when it names a complete log, else cache folder + product code.
std::string LogBase(ApplyHost& host, Machine& machine, const NativeState& state);

}  // namespace vantrel::native
