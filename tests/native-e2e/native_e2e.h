#pragma once
// Products for the native engine's end-to-end tests: a script source with install commands, the
// command-header and native-file-table sections their file groups need, and the data/ files; plus
// a snapshot of the machine state a product touches and the four undo-log files of a log base.
//
//   Product product("Native");
//   product.Native(/*deferred=*/true, logBase);
//   product.InstallFiles(app, {{"a.bin", "", "bytes"}});
//   product.ApplyChanges(true, false);
//   product.ExitWithResult();
//   const RunResult run = RunSilent(product.Build(scratch / "p"));  // 0 COMPLETE, 3010 REBOOT, 1602, 1603

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vantrel/e2e/e2e.h"

namespace vantrel::e2e::native {

// The exit codes a product's script ends with for the result of "Apply Changes".
inline constexpr DWORD kExitComplete = 0;
inline constexpr DWORD kExitReboot = 3010;
inline constexpr DWORD kExitCancel = 1602;
inline constexpr DWORD kExitError = 1603;

struct DataFile {
  std::string source;       // below data\ ("g1\a.bin")
  std::string destination;  // sub-folder below the command's target folder ("" for the folder itself)
  std::string bytes;        // written to the project's data\ folder
  bool missing = false;     // listed in the file table but not shipped: its copy fails
};

struct FileFlags {
  bool readOnly = false;
  bool hidden = false;
  bool system = false;
  bool allRequired = false;
  bool permanent = false;
  bool onlyIfAbsent = false;
};

// Registry root codes of "Write Registry".
inline constexpr const char* kClassesRoot = "0";
inline constexpr const char* kCurrentUser = "1";
inline constexpr const char* kLocalMachine = "2";

class Product {
 public:
  explicit Product(std::string title);

  // Any command; returns its 0-based index.
  std::size_t Command(const std::string& name, const std::vector<std::string>& parameters);
  void Set(const std::string& variable, const std::string& value) { Command("Set Variable", {variable, value}); }
  // NATIVE_ENGINE on, immediate or deferred mode, and the undo log at logBase (NATIVE_LOGGING; its
  // folder must exist) unless logBase is empty.
  void Native(bool deferred, const std::string& logBase);
  void Bitness64(bool on);

  // One "Install Files" command with its own file group.
  void InstallFiles(const std::string& targetFolder, const std::vector<DataFile>& files, const FileFlags& flags = {});
  // type: "STRING", "INTEGER", "EXPANDSTRING", "BINARY", "APPEND", "PREPEND".
  void WriteRegistry(const char* rootCode, const std::string& key, const std::string& name, const std::string& data,
                     const std::string& type);
  void EditIni(const std::string& folder, const std::string& file, const std::string& section, const std::string& key,
               const std::string& value);
  void SetEnvironment(const std::string& name, const std::string& value);
  void CreateShortcut(const std::string& folder, const std::string& name, const std::string& target,
                      const std::string& arguments, const std::string& description);
  void CreateFileType(const std::string& type, const std::string& application, const std::string& description,
                      const std::string& extension, const std::string& verb, const std::string& arguments);
  // "Apply Changes" into RESULT.
  void ApplyChanges(bool install, bool uninstall);
  // Ends with the exit code of RESULT: COMPLETE 0, REBOOT 3010, CANCEL 1602, anything else 1603.
  void ExitWithResult();
  // Ends the script at once when the command line says CHECKONLY=TRUE: a run that only lets the
  // launcher recover an interrupted run of the product.
  void StopWhenCheckOnly();

  std::string Source() const;
  const std::map<std::string, std::string>& Files() const { return files_; }

  // Builds the setup into folder/setup (project in folder/project); returns setup.exe.
  fs::path Build(const fs::path& folder, const BuildInputs& inputs = {}) const;

 private:
  std::string title_;
  std::string commands_;
  std::size_t count_ = 0;
  std::vector<std::string> headers_;    // command-headers: header, index
  std::vector<std::string> fileTable_;  // native-file-table
  std::uint64_t total_ = 0;
  std::map<std::string, std::string> files_;
};

// Runs setup.exe silently (plus the extra arguments) with a diagnostic log; the log's lines are in
// log when given.
RunResult RunSilent(const fs::path& setup, const std::vector<std::string>& extra = {},
                    std::vector<std::string>* log = nullptr);

// ---- Machine state

struct RegistryRef {
  HKEY root;
  std::string key;
  std::string name;
  RegistryView view = RegistryView::k64;
};

// What a test watches: whole folder trees (every file's bytes and attributes, every folder), single
// files, registry values (type and data, or absence), registry keys (existence).
struct Watch {
  std::vector<fs::path> trees;
  std::vector<fs::path> files;
  std::vector<RegistryRef> values;
  std::vector<RegistryRef> keys;  // name unused
};

// One line per watched item: "file <path>: attributes <hex> size <n> fnv <hash>", "folder <path>",
// "value <view> <root>\<key>\<name>: type <t> data <hex>" or ": absent", "key ...: present|absent".
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const Watch& watch);
// The differences, one per line ("" when equal), for a failure message.
std::string Differences(const Snapshot& expected, const Snapshot& actual);

// ---- Undo logs

struct UndoRecord {
  std::string operation;
  std::string data;
  std::string weight;
  std::string bitness;
  friend bool operator==(const UndoRecord&, const UndoRecord&) = default;
};
std::ostream& operator<<(std::ostream& out, const UndoRecord& record);

// The four files' names for a base, in the order elements, data, weight, bitness.
std::vector<fs::path> LogFiles(const std::string& base);
// The records of the four files; nullopt when one is missing. Every file must be lines ended by
// CR LF, and all four must have the same number of lines (checked with gtest expectations).
std::optional<std::vector<UndoRecord>> ReadUndoLogFiles(const std::string& base);

// Comma text of the items, and the nested form (one item that is itself a comma text).
std::string List(const std::vector<std::string>& items);
std::string Nested(const std::vector<std::string>& items);

// Whether want appears in lines in this order (other lines between them allowed); the first line
// not found otherwise, for the failure message.
std::string MissingFromSequence(const std::vector<std::string>& lines, const std::vector<std::string>& want);

// A file opened by this process for reading and writing without sharing, closed on destruction.
class LockedFile {
 public:
  explicit LockedFile(const fs::path& path);
  ~LockedFile() { Release(); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  void Release();

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Last-write time of a file, as a FILETIME count; and setting it.
std::uint64_t FileTime(const fs::path& path);
void SetFileTimeOf(const fs::path& path, std::uint64_t time);
inline constexpr std::uint64_t kOneDay = 24ull * 3600 * 10000000;

}  // namespace vantrel::e2e::native
