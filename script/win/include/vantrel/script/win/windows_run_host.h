#pragma once
// The RunHost of setup.exe: the script engine's window to Windows. Create it on the main thread
// (it remembers that thread for its message waits).

#include <windows.h>

#include <functional>
#include <memory>

#include "vantrel/platform/unique_resource.h"
#include "vantrel/script/run_host.h"

namespace vantrel::script::win {

class WindowsRunHost final : public RunHost {
 public:
  WindowsRunHost();
  ~WindowsRunHost() override;

  std::uint32_t TickCount() const noexcept override;
  void ProcessMessages() override;
  void HandleOneMessage(std::chrono::milliseconds maxWait) override;
  void WakeMainThread() noexcept override;
  int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) override;
  std::optional<std::string> BrowseForFolder(std::string_view prompt) override;
  std::string ShortDate() override;
  std::string LongTime() override;
  std::string RegisteredOwner() override;
  std::string RegisteredOrganization() override;
  bool IsAdministrator() override;
  bool GlassEnabled() override;
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  bool CreateEmptyFile(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool IsOnFixedDrive(const std::string& path) override;
  std::unique_ptr<PluginLibrary> LoadPluginLibrary(const std::string& path) override;
  std::unique_ptr<RedirectionScope> SuspendFileSystemRedirection() override;

  // Sees every message the waits above take before it is dispatched, and keeps it when it answers
  // true: the keyboard navigation of a modeless dialog while the script runs. Empty: none.
  void SetMessageFilter(std::function<bool(MSG&)> filter) { filter_ = std::move(filter); }

 private:
  void Dispatch(MSG& message);
  void RefreshClock();

  platform::UniqueHandle wake_;  // auto-reset: set by WakeMainThread
  DWORD clockTick_ = 0;          // tick count of the last clock reading
  SYSTEMTIME shown_{};           // the second the date and time texts below belong to
  std::string date_;
  std::string time_;
  std::function<bool(MSG&)> filter_;
};

// True when path is absolute: a drive letter with a backslash, or a UNC path.
bool IsFullPath(std::string_view path) noexcept;

}  // namespace vantrel::script::win
