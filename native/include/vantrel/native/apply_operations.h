#pragma once
// The apply of each change record, and the helpers they share. Each Apply* reads its values from
// context.values (positions as recorded) and returns false when the record fails.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/native/apply_context.h"

namespace vantrel::native {

// ---- Dispatch and the thread run (apply_record.cpp, apply_thread.cpp)
// Writes the record's opening line, dispatches on context.operation, writes the closing line on
// success. An operation without an apply succeeds and does nothing.
bool ApplyRecord(ApplyContext& context, bool nested);

struct ApplyRequest {
  std::string operation;  // a command name, or "DELAYEDINSTALL", "UNINSTALL", "ROLLBACK"
  std::vector<std::string> values;
  std::size_t commandNumber = 0;
  std::string bitness = "Win32";
};
// The apply thread's body: runs the request and returns its outcome code (kOutcome*); sets
// state.lastError on an unexpected error. Never throws.
int RunApply(ApplyHost& host, NativeState& state, Machine& machine, const ApplyRequest& request);

// ---- Registry and folders (apply_registry.cpp, apply_folder.cpp)
bool ApplyWriteRegistry(ApplyContext& context);
bool ApplyCreateFolder(ApplyContext& context);
// Nested applies.
[[nodiscard]] bool EnsureFolder(ApplyContext& context, std::string_view folder);
[[nodiscard]] bool WriteRegistryString(ApplyContext& context, RegistryRoot root, std::string_view key,
                                       std::string_view name, std::string_view data, bool noUndo);
[[nodiscard]] bool WriteRegistryInteger(ApplyContext& context, RegistryRoot root, std::string_view key,
                                        std::string_view name, std::int64_t data, bool noUndo);

// ---- Files (apply_files.cpp, apply_local_files.cpp, file_placement.cpp)
// One file of a group of the native file table: the source relative to the data folder, and the
// line that goes with it (for "Install Files" the destination sub-folder below the target folder).
struct FilePair {
  std::string source;
  std::string second;
  friend bool operator==(const FilePair&, const FilePair&) = default;
};
// The files of the group whose opening pair names header (case-insensitive); empty when the table
// has no such group. Only opening pairs are matched, so a file line that happens to equal a
// header never starts a group.
std::vector<FilePair> FileGroup(const std::vector<std::string>& table, std::string_view header);

bool ApplyInstallFiles(ApplyContext& context);
bool ApplyDeleteFiles(ApplyContext& context);
bool ApplyCopyMoveLocalFiles(ApplyContext& context);

struct ForceRemoveResult {
  bool stillPresent = false;
  bool moved = false;
};
// Removes a file that may be in use: deletes it when it can be opened exclusively, else renames it
// to path + "." + N and deletes that at the next restart (allowMove).
ForceRemoveResult ForceRemove(ApplyContext& context, std::string_view path, bool allowMove);
// An empty placeholder file with a fresh name in the product's cache folder ("move." + N), created
// so that the name stays reserved; nullopt when none could be made.
std::optional<std::string> ReserveMoveName(ApplyContext& context);

// ---- Settings and shell (apply_ini.cpp, apply_environment.cpp, apply_shortcut.cpp, apply_file_type.cpp)
bool ApplyEditIniFile(ApplyContext& context);
bool ApplySetEnvironment(ApplyContext& context);
bool ApplyCreateShortcut(ApplyContext& context);
bool ApplyCreateFileType(ApplyContext& context);

// ---- Undo (undo.cpp): runs the undo log of the log base newest first; 1 when every record was
// processed, 0 when stopped.
int Undo(ApplyContext& context, bool uninstallMode);

}  // namespace vantrel::native
