#pragma once
// The diagnostic log file (/l=). Each line is written on its own: open, append, close, so the file
// is complete up to the last line even when the process dies, and nothing holds it open. The first
// write of the process truncates the file. Lines are stored as UTF-16LE code units without a
// byte-order mark, each followed by CR LF.

#include <mutex>
#include <string>
#include <string_view>

#include "vantrel/script/diagnostic_log.h"

namespace vantrel::launcher {

class FileLogSink final : public script::LogSink {
 public:
  // A relative path is taken relative to the current folder now, not at each write.
  explicit FileLogSink(const std::string& path);
  void WriteLine(std::string_view line) noexcept override;
  const std::string& path() const noexcept { return path_; }

 private:
  std::string path_;
  std::mutex lock_;       // lines from worker threads never interleave
  bool firstWrite_ = true;  // cleared by the first write that reached the file
};

// Encodes one log line: the 8-bit text (system code page) as UTF-16LE plus CR LF.
std::string EncodeLogLine(std::string_view line);

}  // namespace vantrel::launcher
