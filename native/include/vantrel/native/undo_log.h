#pragma once
// The undo log: undo records in memory, the four parallel log files of a log base, and the log
// base itself.
//
// The four files (base + ".native.elements.log", ".native.data.log", ".native.weight.log",
// ".native.bitness.log") hold one field per line, 8-bit text as the engine keeps it, each line
// ended by CR LF; line n of the four files is record n, oldest first; no header, no count. They
// are only appended to, and read whole.
//
// Line breaks inside a field. A field is written as it is unless it holds a CR or LF byte, so
// every line of a log without line breaks in its data is byte for byte what other readers of
// this format expect. A field with line breaks is comma text (the data of every undo record is);
// it is written as the comma text of the same items in which each item that holds CR or LF bytes
// is a chain of quoted runs and the codes #13 (CR) and #10 (LF) between them:
//     item "one<CR><LF>two" in the list (x, "one<CR><LF>two")  ->  x,"one"#13#10"two"
// An item starts with a quoted run, which may be empty (""#13#10"tail"), and may end with a code.
// Comma text as the engine writes it never has anything but a comma or the end after a closing
// quote, so no line of a plain log can be mistaken for an escaped one; the reader decodes a line
// only when it is exactly what the writer makes of the decoded text, and takes it as it is
// otherwise. Nested data (a comma text holding one item that is itself a comma text) needs nothing
// special: the escape is applied to the outer list, whose one item holds the inner line breaks.
// Every text the engine's comma-text writer makes reads back byte-identical. A field with line
// breaks that is not in that writer's form (never made by the engine) reads back as the writer's
// form of the same items, so its list of items is kept.
//
// The logging switch: when NATIVE_LOGGING is "FALSE" (any case, NativeLoggingOff) no undo record
// is added or dropped. AddUndoRecord and DropLastUndoRecord do not read the variable; their caller
// (ApplyContext) checks it, at the moment of each change.

#include <array>
#include <cstdint>
#include <functional>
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

// True when the value of NATIVE_LOGGING switches undo logging off ("FALSE" in any case).
bool NativeLoggingOff(std::string_view nativeLogging) noexcept;

// Builds the undo record of a change ("Write Registry", "Create File", ...) and appends it to
// state.pendingUndo; returns whether a record was appended (a change name without undo appends
// nothing, and "Create Folder" appends nothing when the folder exists). Call before the change:
// "Write Registry" and "Create Folder" walk the machine, in its current bitness view, for the keys
// and folders that do not exist yet.
// items: the change's data items. "Write Registry": root (RootHandleText), key, value name (the
// keys the walk finds are added after them). "Create Folder": the folder. The nested changes
// ("Install ODBC Driver", "Set Environment", "Edit INI File", "Create ODBC DSN"): their values,
// wrapped here. The others: the path, identity or name.
bool AddUndoRecord(NativeState& state, Machine& machine, std::string_view change,
                   const std::vector<std::string>& items, std::string_view bitness);
// Removes the newest pending record, if any (a change whose record was added finally failed).
void DropLastUndoRecord(NativeState& state);

// The undo operations whose data is one item holding the comma text of the values.
bool IsNestedUndoOperation(std::string_view operation) noexcept;
// The data items of an undo record, numbered from 0: nested data is unwrapped while it is a list
// of exactly one item. Flat data is never unwrapped (a single path with a blank stays one item).
std::vector<std::string> UndoDataItems(std::string_view operation, std::string_view data);

// The four files of a log base.
std::vector<std::string> LogFileNames(std::string_view base);  // elements, data, weight, bitness

// ---- The line format (pure; see the note at the top)
// One field as its line, without the CR LF.
std::string EncodeLogLine(std::string_view field);
// A line (without CR LF) back to its field.
std::string DecodeLogLine(std::string_view line);
// The file text of one field of records: one encoded item per line, each ended by CR LF.
std::string FormatLogLines(const std::vector<std::string>& items);
// The decoded lines of a log file's text. Text after the last CR LF is a line torn by an end of
// the process in the middle of an append and is not a line.
std::vector<std::string> ParseLogLines(std::string_view text);
// A weight line as the 32-bit integer it must be (optional sign, decimal digits); anything else
// throws std::runtime_error (a conversion error: the apply thread's outcome -1).
std::int32_t ParseUndoWeight(std::string_view text);

// The four files' texts read as one log.
struct UndoLogTexts {
  std::vector<UndoRecord> records;  // the whole records: as many as the shortest file has lines
  // Per file, the bytes that hold those records; a file longer than that (more lines, or a torn
  // last line) is to be cut back to it.
  std::array<std::uint64_t, 4> keptBytes{};
  bool aligned = true;  // every file is exactly its kept bytes
};
UndoLogTexts ParseUndoLogTexts(const std::array<std::string_view, 4>& texts);

struct UndoLogRead {
  std::vector<UndoRecord> records;
  bool repaired = false;  // the files were not aligned and were cut back to the whole records
};
// Reads the four files whole; nullopt when one is missing or unreadable. Files of different line
// counts, or with a torn last line, are cut back (on disk too) to the shortest whole record count;
// a cut that fails throws std::runtime_error. Weights are checked: a weight that is not a 32-bit
// integer throws std::runtime_error (ParseUndoWeight). The caller logs a repair.
std::optional<UndoLogRead> ReadUndoLog(Machine& machine, std::string_view base);
// Appends records to the four files (created when missing, also for no records), in the order
// elements, data, weight, bitness, each handed to the system. Stops at the first failure and
// returns its code: the files then differ in length, which the next read repairs.
[[nodiscard]] ErrorCode AppendUndoLog(Machine& machine, std::string_view base,
                                      const std::vector<UndoRecord>& records);

// True when all four files exist; with create and none of them existing, creates all four empty
// (false, and nothing left behind, when that fails).
bool CompleteLogExists(Machine& machine, std::string_view base, bool create);
// Writes state.pendingUndo to the base's files and empties it. When the base's folder is missing:
// nothing at all with no pending records, else the folder is created with its parents. Returns the
// topmost folder it created (no trailing backslash; every folder from there down to the base's
// folder was created too), empty when none. A failure to create or write throws
// std::runtime_error and keeps the pending records.
std::string FlushUndoLog(Machine& machine, NativeState& state, std::string_view base);
// Undoes a flush that had to create its folder: deletes the four files, then removes the folders
// from the base's folder up to createdTop (FlushUndoLog's result), each only while empty.
void DiscardCreatedLog(Machine& machine, std::string_view base, std::string_view createdTop);

// NATIVE_LOGGING when it names a complete log, else cache folder + product code.
std::string LogBase(ApplyHost& host, Machine& machine, const NativeState& state);
// The same for a given value of NATIVE_LOGGING, cache folder (trailing backslash optional) and
// product code.
std::string LogBaseFor(Machine& machine, std::string_view nativeLogging, std::string_view cacheFolder,
                       std::string_view productCode);

// True when the four files exist at the log base and the product's cache registration (the
// default value of "SOFTWARE\Orbelle\Vantrel\Ident.Cache\" + product code, 32-bit view,
// HKEY_LOCAL_MACHINE, else HKEY_CURRENT_USER when missing there or naming a missing folder) names
// a folder whose last component is REVISIONCODE. Any failure gives false. The machine is switched
// to the 32-bit view for the read and to restoreBitness afterwards.
bool NativeInstalled(ApplyHost& host, Machine& machine, const NativeState& state,
                     std::string_view restoreBitness = "Win32");

// The script assigns NATIVE_LOGGING newValue while it holds currentValue: flushes the pending
// records to the log base of the current value when the new one opens a log (a complete log, or
// none there yet: it is created empty) or is empty, and returns the value to assign (the empty
// text in place of a log that cannot be opened). "FALSE" (any case) flushes nothing. An equal
// value changes nothing. Call it before the assignment, or with the value before it. A failing
// flush throws std::runtime_error.
std::string OnNativeLoggingAssigned(Machine& machine, NativeState& state, std::string_view productCode,
                                    std::string_view currentValue, std::string_view newValue);

// After an uninstall through a foreign log (an earlier revision's log base, NATIVE_OLDLOG, put in
// NATIVE_LOGGING) ended with "COMPLETE" or "REBOOT": deletes the used log. When the folder of
// nativeLogging differs (any case) from that of nativeOldLog, the four files of nativeLogging;
// otherwise the whole folder of nativeLogging. Nothing is deleted outside cacheRoot, nor the cache
// root or a drive root itself, nor through or under a link (reparse point); a link met inside the
// folder is left in place with the folders above it. A whole folder is deleted only when it is a
// folder of the cache root itself (a revision's cache folder) and holds the four files. Sub-folders
// are found through the files they hold: an empty one keeps its parents (reported). log receives
// a line for each refusal and each removal. Returns true when everything it was to delete is gone.
bool CleanUpForeignLog(Machine& machine, std::string_view nativeLogging, std::string_view nativeOldLog,
                       std::string_view cacheRoot, const std::function<void(std::string_view line)>& log);

}  // namespace vantrel::native
