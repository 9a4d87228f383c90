#pragma once
// Installs itself as the process's diagnostic log for its lifetime and keeps the lines written to it.
// Worker threads may write while it lives; read lines once the threads that log have finished.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/script/diagnostic_log.h"

namespace vantrel::script::testing {

class CapturedLog final : public LogSink {
 public:
  CapturedLog() { SetDiagnosticLog(this); }
  ~CapturedLog() override { SetDiagnosticLog(nullptr); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  void WriteLine(std::string_view line) noexcept override {
    std::lock_guard lock(mutex_);
    lines.emplace_back(line);
  }

  std::vector<std::string> lines;

 private:
  std::mutex mutex_;
};

}  // namespace vantrel::script::testing
