#include "vantrel/native/crash_point.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace vantrel::native::crash {

namespace {

struct Settings {
  std::uint64_t crashAt = 0;  // 0: never
  std::string countFile;
};

const Settings& EnvironmentSettings() {
  static const Settings settings = [] {
    Settings s;
    if (const char* at = std::getenv("VANTREL_CRASH_AT")) s.crashAt = std::strtoull(at, nullptr, 10);
    if (const char* file = std::getenv("VANTREL_CRASH_COUNT")) s.countFile = file;
    return s;
  }();
  return settings;
}

std::atomic<std::uint64_t> reached{0};
std::mutex handlerLock;
std::function<void(std::uint64_t)> testHandler;

}  // namespace

void Reached() {
  const std::uint64_t point = ++reached;
  {
    std::function<void(std::uint64_t)> handler;
    {
      std::lock_guard lock(handlerLock);
      handler = testHandler;
    }
    if (handler) {
      handler(point);
      return;
    }
  }
  const Settings& settings = EnvironmentSettings();
  if (!settings.countFile.empty()) {
    if (std::FILE* file = std::fopen(settings.countFile.c_str(), "wb")) {
      std::fprintf(file, "%llu\n", static_cast<unsigned long long>(point));
      std::fclose(file);
    }
  }
  // _Exit: no destructors, no atexit handlers, no flushing of anything the program buffers; what
  // the engine handed to the system before this point is all that survives, as after a kill.
  if (settings.crashAt != 0 && point == settings.crashAt) std::_Exit(kCrashExitCode);
}

std::uint64_t ReachedCount() { return reached.load(); }

void SetHandler(std::function<void(std::uint64_t point)> handler) {
  std::lock_guard lock(handlerLock);
  testHandler = std::move(handler);
}

}  // namespace vantrel::native::crash
