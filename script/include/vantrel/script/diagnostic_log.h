#pragma once
// The diagnostic log (/l=<file>): a trace of nested tags written line by line by the launcher, the
// interpreter and the worker threads. The engine core only hands lines to the process-wide sink;
// how they reach the file (encoding, line ends, one open per write) is the sink's business.

#include <string_view>

namespace vantrel::script {

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Called from any thread; the sink serialises writes itself. Failures are swallowed: the log never
  // stops a run.
  virtual void WriteLine(std::string_view line) noexcept = 0;
};

// Installs the sink (nullptr: no log). Set once at start-up, before any worker thread exists.
void SetDiagnosticLog(LogSink* sink) noexcept;
// Writes one line when a log was requested.
void LogLine(std::string_view line) noexcept;

}  // namespace vantrel::script
