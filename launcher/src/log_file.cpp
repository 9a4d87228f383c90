#include "vantrel/launcher/log_file.h"

#include <windows.h>

#include "vantrel/platform/ansi_text.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::launcher {

namespace {

std::string FullPath(const std::string& path) {
  char buffer[MAX_PATH * 4] = {};
  const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : path;
}

}  // namespace

class DiagnosticLog::FileSink final : public script::LogSink {
 public:
  FileSink(DiagnosticLog& log, std::string fullPath) : log_(log), path_(std::move(fullPath)) {}
  const std::string& Path() const noexcept { return path_; }

  void WriteLine(std::string_view line) noexcept override {
    try {
      const std::string bytes = EncodeLogLine(line);
      std::lock_guard guard(log_.lock_);
      const bool truncate = log_.firstWrite_;
      // Append-only access keeps lines whole even if another process appends to the same file.
      platform::UniqueFile file(::CreateFileA(path_.c_str(), truncate ? GENERIC_WRITE : FILE_APPEND_DATA,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              truncate ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file) return;
      // Truncation happens only on a write that reached a file: a log that could not be opened at
      // first must not be appended to an old run's file later.
      log_.firstWrite_ = false;
      DWORD written = 0;
      ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    } catch (...) {
      // The log never stops a run.
    }
  }

 private:
  DiagnosticLog& log_;
  std::string path_;
};

DiagnosticLog::DiagnosticLog() = default;

DiagnosticLog::~DiagnosticLog() {
  if (installed_) script::SetDiagnosticLog(nullptr);
}

void DiagnosticLog::SwitchTo(std::string_view path) {
  if (path.empty()) {
    script::SetDiagnosticLog(nullptr);
    installed_ = false;
    return;
  }
  std::string fullPath = FullPath(std::string(path));
  // A script that goes back and forth between two files must not make a sink per switch.
  FileSink* sink = nullptr;
  for (const auto& existing : sinks_) {
    if (existing->Path() == fullPath) sink = existing.get();
  }
  if (sink == nullptr) sink = sinks_.emplace_back(std::make_unique<FileSink>(*this, std::move(fullPath))).get();
  script::SetDiagnosticLog(sink);
  installed_ = true;
}

std::string EncodeLogLine(std::string_view line) {
  const std::wstring wide = platform::WideFromAnsi(line) + L"\r\n";
  std::string bytes;
  bytes.reserve(wide.size() * 2);
  for (const wchar_t unit : wide) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>((unit >> 8) & 0xFF);
  }
  return bytes;
}

}  // namespace vantrel::launcher
