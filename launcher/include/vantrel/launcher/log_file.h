#pragma once
// The diagnostic log file (/l=). Each line is written on its own: open, append, close, so the file
// is complete up to the last line even when the process dies, and nothing holds it open. Lines are
// stored as UTF-16LE code units without a byte-order mark, each followed by CR LF.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/script/diagnostic_log.h"

namespace vantrel::launcher {

// The diagnostic log of one launcher run (setup.exe has one run per process). It starts in the /l=
// file; a script moves it by setting LOGGED. Only the first write of the run truncates, whichever
// file it goes to: every later write appends, so a switch back to the /l= file keeps the launcher's
// lines, and an existing file a script names keeps what it held.
class DiagnosticLog {
 public:
  DiagnosticLog();
  DiagnosticLog(const DiagnosticLog&) = delete;
  DiagnosticLog& operator=(const DiagnosticLog&) = delete;
  // Stops the process's log when it still writes to one of these files.
  ~DiagnosticLog();

  // script::LogLine writes to path from now on; empty stops the log. A relative path is taken
  // relative to the current folder now, not at each write. Main thread only.
  void SwitchTo(std::string_view path);

 private:
  class FileSink;

  std::mutex lock_;         // lines from worker threads never interleave
  bool firstWrite_ = true;  // cleared by the first write that reached a file
  // Every file of the run: a worker thread may still be writing a line to one the log has left.
  std::vector<std::unique_ptr<FileSink>> sinks_;
  bool installed_ = false;
};

// Encodes one log line: the 8-bit text (system code page) as UTF-16LE plus CR LF.
std::string EncodeLogLine(std::string_view line);

}  // namespace vantrel::launcher
