/*
 * An in-memory run host for tests: files, folders and plugins live in sets and a map under mutex_,
 * dialogs are recorded and answered with preset values, and HandleOneMessage blocks until
 * WakeMainThread or a timeout, so tests can drive the main-thread loop without a window system.
 */
#include "vantrel/script/testing/fake_run_host.h"

#include <chrono>

namespace vantrel::script::testing {

namespace {

class FakeLibrary final : public PluginLibrary {
 public:
  explicit FakeLibrary(VantrelRunTimeExecute function) : function_(function) {}
  VantrelRunTimeExecute RunTimeExecute() const noexcept override { return function_; }

 private:
  VantrelRunTimeExecute function_;
};

class FakeRedirection final : public RedirectionScope {
 public:
  // Each scope raises the shared counter while it lives, so a test can check that every suspension
  // was ended; the counter must outlive the scope.
  explicit FakeRedirection(std::atomic<int>& open) : open_(open) { ++open_; }
  ~FakeRedirection() override { --open_; }

 private:
  std::atomic<int>& open_;
};

}  // namespace

void FakeRunHost::AddFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.insert(path);
}

void FakeRunHost::AddFolder(const std::string& path) {
  std::lock_guard lock(mutex_);
  folders_.insert(path);
}

bool FakeRunHost::HasFile(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return files_.count(path) != 0;
}

// A plugin is also recorded as a file, so FileExists sees it before it is loaded.
void FakeRunHost::AddPlugin(const std::string& path, VantrelRunTimeExecute function) {
  std::lock_guard lock(mutex_);
  files_.insert(path);
  plugins_[path] = function;
}

// Milliseconds of the steady clock truncated to 32 bits, so the value wraps like a tick counter.
std::uint32_t FakeRunHost::TickCount() const noexcept {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void FakeRunHost::HandleOneMessage(std::chrono::milliseconds maxWait) {
  ++handleOneMessageCalls;
  // The hook runs before the lock is taken, so it may call WakeMainThread or the file methods.
  if (onMessage) onMessage();
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, maxWait, [this] { return woken_; });
  // Clearing the flag makes one wake end one wait; a wake that came before the wait still ends it
  // at once.
  woken_ = false;
}

void FakeRunHost::WakeMainThread() noexcept {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

int FakeRunHost::ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) {
  boxes.push_back({std::string(text), std::string(caption), style});
  return boxAnswer;
}

std::optional<std::string> FakeRunHost::BrowseForFolder(std::string_view prompt) {
  browsePrompts.emplace_back(prompt);
  return browseAnswer;
}

bool FakeRunHost::FileExists(const std::string& path) {
  std::lock_guard lock(mutex_);
  return files_.count(path) != 0;
}

bool FakeRunHost::FolderExists(const std::string& path) {
  std::lock_guard lock(mutex_);
  return folders_.count(path) != 0;
}

bool FakeRunHost::CreateEmptyFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.insert(path);
  return true;
}

bool FakeRunHost::RemoveFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  return files_.erase(path) != 0;
}

std::unique_ptr<PluginLibrary> FakeRunHost::LoadPluginLibrary(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Every requested path is recorded, including those that get null.
  loadedLibraries.push_back(path);
  const auto it = plugins_.find(path);
  if (it == plugins_.end()) return nullptr;
  return std::make_unique<FakeLibrary>(it->second);
}

std::unique_ptr<RedirectionScope> FakeRunHost::SuspendFileSystemRedirection() {
  return std::make_unique<FakeRedirection>(redirectionScopes);
}

}  // namespace vantrel::script::testing
