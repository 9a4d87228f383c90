#include "vantrel/launcher/log_file.h"

#include <windows.h>

#include <vector>

#include "vantrel/platform/unique_resource.h"

namespace vantrel::launcher {

namespace {
std::string FullPath(const std::string& path) {
  char buffer[MAX_PATH * 4] = {};
  const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : path;
}
}  // namespace

std::string EncodeLogLine(std::string_view line) {
  std::vector<wchar_t> wide(line.size() + 2);
  int count = 0;
  if (!line.empty()) {
    count = ::MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), wide.data(),
                                  static_cast<int>(line.size()));
  }
  wide[count++] = L'\r';
  wide[count++] = L'\n';
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    bytes += static_cast<char>(wide[i] & 0xFF);
    bytes += static_cast<char>((wide[i] >> 8) & 0xFF);
  }
  return bytes;
}

FileLogSink::FileLogSink(const std::string& path) : path_(FullPath(path)) {}

void FileLogSink::WriteLine(std::string_view line) noexcept {
  try {
    const std::string bytes = EncodeLogLine(line);
    std::lock_guard guard(lock_);
    // Append-only access keeps lines whole even if another process appends to the same file.
    platform::UniqueFile file(::CreateFileA(path_.c_str(), firstWrite_ ? GENERIC_WRITE : FILE_APPEND_DATA,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            firstWrite_ ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    // Truncation happens once per process, and only on a write that reached the file: a log that
    // could not be opened at first must not be appended to an old run's file later.
    firstWrite_ = false;
    DWORD written = 0;
    ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  } catch (...) {
    // The log never stops a run.
  }
}

}  // namespace vantrel::launcher
