/*
 * Holds one process-wide log sink pointer, swapped atomically; lines are dropped while no sink is
 * set.
 */
#include "vantrel/script/diagnostic_log.h"

#include <atomic>

namespace vantrel::script {

namespace {
std::atomic<LogSink*> gSink{nullptr};
}

void SetDiagnosticLog(LogSink* sink) noexcept { gSink.store(sink); }

void LogLine(std::string_view line) noexcept {
  if (LogSink* sink = gSink.load()) sink->WriteLine(line);
}

}  // namespace vantrel::script
