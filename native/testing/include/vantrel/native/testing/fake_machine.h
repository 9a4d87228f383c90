#pragma once
// An in-memory machine for host tests of the native engine: files with bytes, attributes and
// times, folders, both registry views, INI files, shortcuts and restart schedules. Paths and key
// names compare without regard to case, as on Windows; folders are written without a trailing
// backslash inside. Every change can be made to fail (FailNext) and every change is counted, so a
// test can stop the engine at any write.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/native/machine.h"

namespace vantrel::native::testing {

class FakeMachine : public Machine {
 public:
  struct File {
    std::string bytes;
    std::uint32_t attributes = attribute::kArchive;
    std::uint64_t lastWrite = 0;
    std::optional<FileVersion> version;
    bool locked = false;        // in use: cannot be opened exclusively, deleted or replaced
    bool lockedAgainstMove = false;  // in use so that it cannot be renamed either
  };
  struct Value {
    RegistryData data;
  };

  FakeMachine();
  // One machine, one state: a copy would share it, so there are none.
  FakeMachine(const FakeMachine&) = delete;
  FakeMachine& operator=(const FakeMachine&) = delete;
  FakeMachine(FakeMachine&&) = default;
  FakeMachine& operator=(FakeMachine&&) = default;

  // ---- Setting up and inspecting (tests)
  void AddFolder(std::string_view folder);  // with parents
  void AddFile(std::string_view path, std::string_view bytes, std::uint64_t lastWrite = 0,
               std::optional<FileVersion> version = std::nullopt);  // parents created
  File* FindFile(std::string_view path);
  bool HasFolder(std::string_view folder) const;
  void AddKey(RegistryRoot root, std::string_view key, bool view64 = false);
  // View: false the 32-bit view ("Win32"), true the 64-bit view ("x64").
  std::optional<RegistryData> Value(RegistryRoot root, std::string_view key, std::string_view name, bool view64);
  bool HasKey(RegistryRoot root, std::string_view key, bool view64) const;
  // Everything the machine holds, as sorted text lines, for comparing whole states.
  std::string Snapshot() const;
  // Changes made so far (every successful or failed changing call counts).
  std::size_t ChangeCount() const noexcept { return changes_; }
  // The next matching changing call fails with code (once). An empty path matches any call.
  void FailNext(std::string_view pathOrKey, ErrorCode code);
  // Called before each changing call with its running number; may throw to simulate a kill.
  std::function<void(std::size_t change)> beforeChange;
  std::vector<std::pair<std::string, std::string>> restartSchedule;  // (source, target or "")
  std::vector<ShortcutSpec> shortcuts;  // also written as files holding the target
  std::size_t environmentBroadcasts = 0;
  std::string bitness = "Win32";

  // ---- Machine
  void SetBitness(std::string_view mode) override;
  std::string ErrorText(ErrorCode code) const override;
  std::optional<FileInfo> GetFileInfo(std::string_view path) override;
  std::optional<FileVersion> ReadVersion(std::string_view path) override;
  std::string FormatFileTime(std::uint64_t fileTime) override;
  bool CanOpenExclusively(std::string_view path) override;
  bool FolderIsEmpty(std::string_view folder) override;
  std::vector<FoundFile> ListFiles(std::string_view folder, std::string_view mask, bool recurse) override;
  std::optional<std::vector<std::string>> ListFolders(std::string_view folder) override;
  std::optional<std::string> ReadFile(std::string_view path) override;
  ErrorCode CopyFile(std::string_view source, std::string_view target, const CopyProgress& progress) override;
  ErrorCode MoveFile(std::string_view from, std::string_view to, bool replace) override;
  ErrorCode DeleteFile(std::string_view path) override;
  ErrorCode SetAttributes(std::string_view path, std::uint32_t attributes) override;
  ErrorCode SetFileTime(std::string_view path, std::uint64_t lastWrite) override;
  ErrorCode CreateFolder(std::string_view folder) override;
  ErrorCode RemoveFolder(std::string_view folder) override;
  ErrorCode WriteFile(std::string_view path, std::string_view bytes) override;
  ErrorCode AppendFile(std::string_view path, std::string_view bytes) override;
  ErrorCode TruncateFile(std::string_view path, std::uint64_t size) override;
  // Held until the owner is released (a test drops it to play a process that ended).
  std::shared_ptr<void> HoldOpen(std::string_view path) override;
  ErrorCode ScheduleAtRestart(std::string_view source, std::string_view target) override;
  bool KeyExists(RegistryRoot root, std::string_view key) override;
  bool KeyIsEmpty(RegistryRoot root, std::string_view key) override;
  std::optional<RegistryData> ReadValue(RegistryRoot root, std::string_view key, std::string_view name) override;
  ErrorCode WriteValue(RegistryRoot root, std::string_view key, std::string_view name,
                       const RegistryData& data) override;
  ErrorCode DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) override;
  ErrorCode DeleteKey(RegistryRoot root, std::string_view key) override;
  ErrorCode DeleteTree(RegistryRoot root, std::string_view key) override;
  ErrorCode CreateKey(RegistryRoot root, std::string_view key) override;
  std::optional<std::vector<std::string>> ListValueNames(RegistryRoot root, std::string_view key) override;
  std::optional<std::vector<std::string>> ListSubKeys(RegistryRoot root, std::string_view key) override;
  std::optional<std::string> ReadIni(std::string_view file, std::string_view section, std::string_view key) override;
  ErrorCode WriteIni(std::string_view file, std::string_view section, std::string_view key,
                     const std::optional<std::string>& value) override;
  ErrorCode CreateShortcut(const ShortcutSpec& shortcut) override;
  void BroadcastEnvironmentChange() override;

 private:
  // Implementation detail: the implementer chooses the containers (case-insensitive keys).
  struct State;
  bool View64() const;
  // Counts the change, calls beforeChange, then fires an armed failure matching one of subjects.
  [[nodiscard]] ErrorCode BeginChange(std::initializer_list<std::string_view> subjects);
  // What stops opening an existing file for writing, and for deleting or replacing it.
  [[nodiscard]] static ErrorCode WritableCheck(const File& file);
  [[nodiscard]] ErrorCode RemovableCheck(const std::string& normal, const File& file) const;
  [[nodiscard]] ErrorCode OpenForWriting(const std::string& normal, File*& file);
  std::shared_ptr<State> state_;
  std::size_t changes_ = 0;
};

}  // namespace vantrel::native::testing
