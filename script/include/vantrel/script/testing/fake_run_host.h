#pragma once
// A RunHost for host tests: no windows, an in-memory file system, recorded message boxes and
// plug-in libraries that are plain functions. Thread-safe where RunHost requires it.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "vantrel/script/run_host.h"

namespace vantrel::script::testing {

class FakeRunHost : public RunHost {
 public:
  struct Box {
    std::string text;
    std::string caption;
    unsigned style = 0;
  };

  // Knobs, set before the run.
  std::function<void()> onMessage;       // called for every HandleOneMessage (main thread)
  int boxAnswer = button::kOk;
  std::optional<std::string> browseAnswer;
  std::string shortDate = "02/01/2024";
  std::string longTime = "03:04:05";
  std::string owner = "Test Owner";
  std::string organization = "Test Organization";
  bool administrator = true;
  bool glass = false;
  bool fixedDrive = true;

  // Seen during the run.
  std::vector<Box> boxes;
  std::vector<std::string> browsePrompts;
  int processMessagesCalls = 0;
  int handleOneMessageCalls = 0;
  std::atomic<int> redirectionScopes{0};
  std::vector<std::string> loadedLibraries;

  // The in-memory file system (paths compared exactly).
  void AddFile(const std::string& path);
  void AddFolder(const std::string& path);
  bool HasFile(const std::string& path) const;
  // A plug-in library at path whose export is the given function (nullptr: no export).
  void AddPlugin(const std::string& path, VantrelRunTimeExecute function);

  std::uint32_t TickCount() const noexcept override;
  void ProcessMessages() override { ++processMessagesCalls; }
  void HandleOneMessage(std::chrono::milliseconds maxWait) override;
  void WakeMainThread() noexcept override;
  int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) override;
  std::optional<std::string> BrowseForFolder(std::string_view prompt) override;
  std::string ShortDate() override { return shortDate; }
  std::string LongTime() override { return longTime; }
  std::string RegisteredOwner() override { return owner; }
  std::string RegisteredOrganization() override { return organization; }
  bool IsAdministrator() override { return administrator; }
  bool GlassEnabled() override { return glass; }
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  bool CreateEmptyFile(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool IsOnFixedDrive(const std::string& path) override { return fixedDrive; }
  std::unique_ptr<PluginLibrary> LoadPluginLibrary(const std::string& path) override;
  std::unique_ptr<RedirectionScope> SuspendFileSystemRedirection() override;

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  std::set<std::string> files_;
  std::set<std::string> folders_;
  std::map<std::string, VantrelRunTimeExecute> plugins_;
};

}  // namespace vantrel::script::testing
