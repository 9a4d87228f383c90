#pragma once
// The apply thread's working state for one request: the operation being applied, its values, the
// flags of Part-free prose below, and the services every change uses (progress, the retry loop
// with the error question, the overwrite question, undo records, log lines). One object per
// request; nested applies (EnsureFolder, WriteRegistryString) reuse it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/native/apply_host.h"
#include "vantrel/native/machine.h"
#include "vantrel/native/native_state.h"

namespace vantrel::native {

// The result of a change run through the retry loop.
struct StepResult {
  bool ok = false;       // the change finally succeeded
  bool aborted = false;  // the user (or NATIVE_ERROR "ABORT") chose to abort: the record fails at once
};

struct OverwriteAnswer {
  bool overwrite = true;
  bool abort = false;
};

class ApplyContext {
 public:
  ApplyContext(ApplyHost& host, NativeState& state, Machine& machine) noexcept
      : host(host), state(state), machine(machine) {}

  ApplyHost& host;
  NativeState& state;
  Machine& machine;

  // The record being applied.
  std::string operation;
  std::vector<std::string> values;
  std::string bitness = "Win32";
  // Request flags.
  bool deferredRun = false;     // working through the change set
  bool sizedOperation = false;  // a file-bearing command: copies count bytes when deferred
  bool nested = false;          // progress increments are suppressed
  bool rollback = false;        // the bar runs backwards

  // Adds bytes (0 when nested) to NATIVE_PROGRESS, publishes, and returns false when the thread is
  // asked to stop. Text "$IGNORE$" keeps the status line.
  bool ReportProgress(std::string_view text, std::uint64_t bytes);

  // Runs change until it succeeds or the error question says not to retry. message turns the
  // failure's code into the question's text; promptCode, when given, is the code passed to the
  // question instead of the failure's (0: ignored silently, -1: always asked).
  StepResult WithRetry(const std::function<ErrorCode()>& change, const std::function<std::string(ErrorCode)>& message);
  StepResult WithRetry(const std::function<ErrorCode()>& change, const std::function<std::string(ErrorCode)>& message,
                       std::int64_t promptCode);
  // The usual case: the question's text is the system's text of the code, a blank line, then
  // what the change was about.
  StepResult WithRetry(const std::function<ErrorCode()>& change, std::string_view description);
  std::string FailureMessage(ErrorCode code, std::string_view description) const;

  // The questions of the overwrite and error policies.
  OverwriteAnswer AskOverwrite(std::string_view source, std::string_view target);
  struct ErrorAnswer {
    bool retry = false;
    bool abort = false;
  };
  ErrorAnswer AskError(std::string_view message, std::int64_t code);

  // Undo records (nothing when NATIVE_LOGGING is "FALSE").
  void AddUndoRecord(std::string_view change, const std::vector<std::string>& items);
  // Drops the record only when the last AddUndoRecord appended one and nothing was appended or
  // written out since: a change that needed no record (a folder that existed) must not take
  // an earlier change's record with it.
  void DropLastUndoRecord();

  // A line of the diagnostic log.
  void Log(std::string_view line) { host.Log(line); }

  // Switches the machine (and the context) to a bitness mode.
  void SetBitness(std::string_view mode);

 private:
  std::size_t undoMark_ = 0;  // pendingUndo's size right after the last record this context added; 0: none
};

}  // namespace vantrel::native
