#pragma once
// Machine: every read and every change the native engine makes on the target machine, behind one
// interface. The engine's logic (apply, undo, rollback, recovery) is portable and talks only to a
// Machine; the Windows implementation (native/win) is a thin layer over the Win32 calls, the
// journaling decorator (journal.h) records how to restore each change before it is made, and
// host tests use the in-memory FakeMachine (native/testing/fake_machine.h).
//
// Texts are 8-bit in the system code page, as the rest of the engine keeps them. Paths are full
// paths; folders may or may not end with a backslash unless a member says otherwise.
//
// Results: a change returns a system error code, 0 for success (ERROR_SUCCESS and friends, so the
// Windows layer passes GetLastError() through). ErrorText turns a code into the system's message.
//
// Threading: one Machine object serves one thread at a time (the apply thread, or the main thread
// while no apply thread runs). SetBitness is per object and, on Windows, switches file-system
// redirection of the calling thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::native {

using ErrorCode = std::uint32_t;
inline constexpr ErrorCode kOk = 0;
// Codes the portable logic needs to recognise; values of the Windows error codes.
inline constexpr ErrorCode kErrorFileNotFound = 2;
inline constexpr ErrorCode kErrorPathNotFound = 3;
inline constexpr ErrorCode kErrorAccessDenied = 5;
inline constexpr ErrorCode kErrorSharingViolation = 32;
inline constexpr ErrorCode kErrorAlreadyExists = 183;
inline constexpr ErrorCode kErrorFileExists = 80;
inline constexpr ErrorCode kErrorCancelled = 1223;       // ERROR_CANCELLED: a copy the callback stopped
inline constexpr ErrorCode kErrorRequestAborted = 1235;  // ERROR_REQUEST_ABORTED
inline constexpr ErrorCode kErrorInvalidData = 13;
inline constexpr ErrorCode kErrorInvalidNumber = 1700;   // RPC_S_INVALID_STRING_BINDING, the engine's "not an integer"

// File attributes: the FILE_ATTRIBUTE_ values.
namespace attribute {
inline constexpr std::uint32_t kReadOnly = 0x1;
inline constexpr std::uint32_t kHidden = 0x2;
inline constexpr std::uint32_t kSystem = 0x4;
inline constexpr std::uint32_t kDirectory = 0x10;
inline constexpr std::uint32_t kArchive = 0x20;
inline constexpr std::uint32_t kNormal = 0x80;
inline constexpr std::uint32_t kReparsePoint = 0x400;  // a link: symbolic link, junction or mount point
}  // namespace attribute

struct FileInfo {
  std::uint64_t size = 0;
  std::uint32_t attributes = 0;
  std::uint64_t lastWrite = 0;  // FILETIME as one 64-bit count of 100 ns since 1601
  bool directory = false;
};

// The fixed file version of a version resource: major, minor, release, build.
struct FileVersion {
  std::uint16_t part[4] = {0, 0, 0, 0};
  friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

struct FoundFile {
  std::string path;      // full path
  std::string relative;  // path below the listed folder, "" for a file directly in it, else "sub\dir\"
  std::uint64_t size = 0;
};

// The registry roots the engine writes. Their handle values as signed decimals are part of the
// undo-log format (RootHandleText in undo_log.h).
enum class RegistryRoot { kClassesRoot, kCurrentUser, kLocalMachine, kUsers, kCurrentConfig };

// REG_ value types.
namespace regtype {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kString = 1;
inline constexpr std::uint32_t kExpandString = 2;
inline constexpr std::uint32_t kBinary = 3;
inline constexpr std::uint32_t kDword = 4;
inline constexpr std::uint32_t kMultiString = 7;
inline constexpr std::uint32_t kQword = 11;
}  // namespace regtype

// A registry value exactly as stored: its type and its bytes (for strings including the
// terminating NUL the system stored).
struct RegistryData {
  std::uint32_t type = regtype::kNone;
  std::string bytes;
  friend bool operator==(const RegistryData&, const RegistryData&) = default;
};

// Progress of a copy: the total bytes transferred so far; return false to cancel the copy (the
// copy then fails with kErrorRequestAborted or kErrorCancelled).
using CopyProgress = std::function<bool(std::uint64_t transferred)>;

struct ShortcutSpec {
  std::string linkFile;
  std::string target;
  std::string arguments;
  std::string workingFolder;
  std::string description;
  std::string iconFile;
  int iconIndex = 0;
  int showCommand = 1;  // SW_ value
};

// A file kept open for appending (Machine::OpenForAppend). Each Append hands its bytes to the
// system before it returns, as AppendFile does, without opening the file again.
class FileAppender {
 public:
  virtual ~FileAppender();
  [[nodiscard]] virtual ErrorCode Append(std::string_view bytes) = 0;
};

class Machine {
 public:
  virtual ~Machine();

  // "Win32" or "x64": registry view and, on 64-bit Windows, file-system redirection of the calls
  // that follow (redirection is off in "x64").
  virtual void SetBitness(std::string_view mode) = 0;
  virtual std::string ErrorText(ErrorCode code) const = 0;

  // ---- Files and folders (reads)
  virtual std::optional<FileInfo> GetFileInfo(std::string_view path) = 0;  // nullopt: does not exist
  virtual std::optional<FileVersion> ReadVersion(std::string_view path) = 0;  // nullopt: no version resource
  // "c" format of the system default locale (short date, long time).
  virtual std::string FormatFileTime(std::uint64_t fileTime) = 0;
  // True when the file could be opened for reading and writing without sharing (closed at once).
  virtual bool CanOpenExclusively(std::string_view path) = 0;
  // True when the folder holds nothing but "." and "..".
  virtual bool FolderIsEmpty(std::string_view folder) = 0;
  // Files (not folders) in folder matching the wildcard mask, recursing into sub-folders when
  // asked; in the order the file system lists them.
  virtual std::vector<FoundFile> ListFiles(std::string_view folder, std::string_view mask, bool recurse) = 0;
  // Full paths of the folders directly in folder (links to folders included), in the order the
  // file system lists them; nullopt when it cannot be listed. The default lists nothing.
  virtual std::optional<std::vector<std::string>> ListFolders(std::string_view folder);
  // The whole file; nullopt when it cannot be read.
  virtual std::optional<std::string> ReadFile(std::string_view path) = 0;

  // ---- Files and folders (changes)
  // Copies source to target, replacing an existing target. progress may be empty.
  virtual ErrorCode CopyFile(std::string_view source, std::string_view target, const CopyProgress& progress) = 0;
  // Renames within a volume or moves across volumes; never replaces an existing target unless
  // replace is set.
  virtual ErrorCode MoveFile(std::string_view from, std::string_view to, bool replace) = 0;
  virtual ErrorCode DeleteFile(std::string_view path) = 0;
  // Renames file to the free name aside (same volume) only when nothing holds it open, as a delete
  // of it would need: when it can be opened exclusively for reading and writing. Otherwise fails
  // with what that open fails with (kErrorSharingViolation, kErrorAccessDenied for a read-only
  // file). The default asks CanOpenExclusively, then moves.
  virtual ErrorCode MoveAside(std::string_view file, std::string_view aside);
  virtual ErrorCode SetAttributes(std::string_view path, std::uint32_t attributes) = 0;
  virtual ErrorCode SetFileTime(std::string_view path, std::uint64_t lastWrite) = 0;
  // One level: the parent must exist. kErrorAlreadyExists when it exists.
  virtual ErrorCode CreateFolder(std::string_view folder) = 0;
  virtual ErrorCode RemoveFolder(std::string_view folder) = 0;  // empty folders only
  // Creates or replaces a whole file with these bytes (small files: logs, journals, INI backups).
  virtual ErrorCode WriteFile(std::string_view path, std::string_view bytes) = 0;
  // Appends bytes to a file (created when missing) and hands them to the system before returning,
  // so that they survive the end of the process at any later point.
  virtual ErrorCode AppendFile(std::string_view path, std::string_view bytes) = 0;
  // Opens a file (created when missing) for a series of appends, shared as AppendFile shares it:
  // a journal written line by line pays for one open instead of one per line. nullptr when it
  // cannot be opened. The default appends through AppendFile each time.
  virtual std::unique_ptr<FileAppender> OpenForAppend(std::string_view path);
  // Copies source to a new file target; fails with kErrorFileExists, leaving target alone, when
  // target exists. The default looks first and then copies.
  virtual ErrorCode CopyToNewFile(std::string_view source, std::string_view target, const CopyProgress& progress);
  // Cuts a file back to size bytes.
  virtual ErrorCode TruncateFile(std::string_view path, std::uint64_t size) = 0;
  // Opens the file (created when missing) and keeps it open until the returned owner is released:
  // others may read and append but not delete or rename it, and CanOpenExclusively is false. A run
  // holds its journal this way so that a later start can tell a live run from a dead one (the
  // system closes the file when the process ends, however it ends). nullptr when it cannot be
  // held; the default holds nothing.
  virtual std::shared_ptr<void> HoldOpen(std::string_view path);
  // MOVEFILE_DELAY_UNTIL_REBOOT: replace target by source at the next restart, or delete source
  // when target is empty.
  virtual ErrorCode ScheduleAtRestart(std::string_view source, std::string_view target) = 0;

  // ---- Registry (in the view of the bitness mode)
  virtual bool KeyExists(RegistryRoot root, std::string_view key) = 0;
  // No sub-keys and no values (the default value included).
  virtual bool KeyIsEmpty(RegistryRoot root, std::string_view key) = 0;
  virtual std::optional<RegistryData> ReadValue(RegistryRoot root, std::string_view key, std::string_view name) = 0;
  // Creates the key (and its parents) when missing.
  virtual ErrorCode WriteValue(RegistryRoot root, std::string_view key, std::string_view name,
                               const RegistryData& data) = 0;
  virtual ErrorCode DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) = 0;
  // An empty key (no sub-keys).
  virtual ErrorCode DeleteKey(RegistryRoot root, std::string_view key) = 0;
  // The key with everything below it.
  virtual ErrorCode DeleteTree(RegistryRoot root, std::string_view key) = 0;
  // Creates one key (its parent must exist); used to restore created keys.
  virtual ErrorCode CreateKey(RegistryRoot root, std::string_view key) = 0;
  // Names of a key's values (the default value as "") and of its direct sub-keys, so that a key
  // can be kept before it is deleted. nullopt when the key does not exist or the machine cannot
  // list it; the default lists nothing, and the journal then refuses to delete keys.
  virtual std::optional<std::vector<std::string>> ListValueNames(RegistryRoot root, std::string_view key);
  virtual std::optional<std::vector<std::string>> ListSubKeys(RegistryRoot root, std::string_view key);

  // ---- INI files (the profile API)
  // nullopt when the key is absent.
  virtual std::optional<std::string> ReadIni(std::string_view file, std::string_view section, std::string_view key) = 0;
  // nullopt deletes the key.
  virtual ErrorCode WriteIni(std::string_view file, std::string_view section, std::string_view key,
                             const std::optional<std::string>& value) = 0;

  // ---- Shell
  virtual ErrorCode CreateShortcut(const ShortcutSpec& shortcut) = 0;
  // WM_SETTINGCHANGE "Environment" to every top-level window, without waiting.
  virtual void BroadcastEnvironmentChange() = 0;
};

}  // namespace vantrel::native
