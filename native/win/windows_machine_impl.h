/*
 * Declares WindowsMachine, the Windows override of Machine's file, registry, INI, shortcut and
 * environment members, together with the state those members share. The bitness mode chosen
 * through SetBitness is turned by View() into the registry view bit that each registry member
 * passes in its access, so a mode change applies from the next key opened. A second piece of state
 * records a file-system redirection switch made on one thread. Members that change something
 * return an ErrorCode, and the registry ones pass the Win32 status straight through. Copying and
 * assignment are deleted, so one object alone holds that redirection record.
 */
#pragma once
// The Windows machine's class, shared by its files (windows_machine*.cpp): one file per family of
// members.

#include <windows.h>

// Machine's members share their names with these macros of <windows.h>; the machine's files call
// the A functions by their full names.
#undef CopyFile
#undef MoveFile
#undef DeleteFile

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/native/machine.h"
#include "vantrel/platform/bitness.h"

namespace vantrel::native::win {

// GetLastError(), never 0: a call that failed without saying why must not read as success.
ErrorCode LastErrorCode() noexcept;

class WindowsMachine final : public Machine {
 public:
  WindowsMachine() = default;
  ~WindowsMachine() override;
  WindowsMachine(const WindowsMachine&) = delete;
  WindowsMachine& operator=(const WindowsMachine&) = delete;

  // Takes the script's mode text, as "Win32" or "x64"; the mode is what bitness_ holds and View()
  // reads.
  void SetBitness(std::string_view mode) override;
  std::string ErrorText(ErrorCode code) const override;

  // Dispatch from file reads onward runs on the bitness mode.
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
  ErrorCode MoveAside(std::string_view file, std::string_view aside) override;
  ErrorCode SetAttributes(std::string_view path, std::uint32_t attributes) override;
  ErrorCode SetFileTime(std::string_view path, std::uint64_t lastWrite) override;
  ErrorCode CreateFolder(std::string_view folder) override;
  ErrorCode RemoveFolder(std::string_view folder) override;
  ErrorCode WriteFile(std::string_view path, std::string_view bytes) override;
  ErrorCode AppendFile(std::string_view path, std::string_view bytes) override;
  std::unique_ptr<FileAppender> OpenForAppend(std::string_view path) override;
  ErrorCode CopyToNewFile(std::string_view source, std::string_view target, const CopyProgress& progress) override;
  ErrorCode TruncateFile(std::string_view path, std::uint64_t size) override;
  // The shared_ptr<void> erases the held resource's type; whatever it owns is released when its
  // last copy goes.
  std::shared_ptr<void> HoldOpen(std::string_view path) override;
  ErrorCode ScheduleAtRestart(std::string_view source, std::string_view target) override;

  // True also for a key that exists but denies reading.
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

  // Gives nullopt only when the key is absent; a value longer than the read buffer comes back cut.
  std::optional<std::string> ReadIni(std::string_view file, std::string_view section, std::string_view key) override;
  // A nullopt value reaches the profile API as a null string, which deletes the key from the
  // section.
  ErrorCode WriteIni(std::string_view file, std::string_view section, std::string_view key,
                     const std::optional<std::string>& value) override;

  ErrorCode CreateShortcut(const ShortcutSpec& shortcut) override;
  void BroadcastEnvironmentChange() override;

 private:
  // KEY_WOW64_32KEY, KEY_WOW64_64KEY or 0, or-ed into every registry access.
  REGSAM View() const noexcept { return platform::RegistryView(bitness_); }
  void SwitchRedirection(bool off) noexcept;
  ErrorCode Copy(std::string_view source, std::string_view target, const CopyProgress& progress, DWORD flags);

  // Starts as Win32, the mode every script begins in; each registry member reads it through View()
  // at every call.
  platform::Bitness bitness_ = platform::Bitness::Win32;
  // Redirection switched off on redirectionThread_, with the value to restore it from.
  bool redirectionOff_ = false;
  void* redirectionOld_ = nullptr;
  // All three start cleared, meaning no switch is outstanding.
  DWORD redirectionThread_ = 0;
};

}  // namespace vantrel::native::win
