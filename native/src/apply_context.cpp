/*
 * Carries the services that every apply operation shares: progress through the NATIVE_PROGRESS
 * variable and the host, retry loops that ask the error policy after each failed step, the
 * overwrite question, and undo records kept in the shared state. AddUndoRecord and
 * DropLastUndoRecord work as a pair. The first remembers the length of pendingUndo after its
 * record. The second removes the newest record only while the list still has that length, so a
 * failed change drops only its own record. Both read NATIVE_LOGGING at the moment of the call.
 */
#include "vantrel/native/apply_context.h"

#include <charconv>
#include <limits>
#include <string>

#include "vantrel/native/policies.h"
#include "vantrel/native/undo_log.h"

namespace vantrel::native {

namespace {

constexpr std::string_view kProgressVariable = "NATIVE_PROGRESS";
constexpr std::string_view kProgressContext = "Native Progress";
constexpr std::string_view kLoggingVariable = "NATIVE_LOGGING";

// The counter is kept as signed decimal text; anything else reads as 0.
std::int64_t ParseProgress(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return 0;
  return value;
}

std::int64_t ClampToSigned(std::uint64_t value) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(value > kMax ? kMax : value);
}

}  // namespace

bool ApplyContext::ReportProgress(std::string_view text, std::uint64_t bytes) {
  std::int64_t progress = ParseProgress(host.Get(kProgressVariable));
  // A nested context rewrites the counter unchanged. The unsigned cast makes the addition wrap
  // instead of overflowing a signed value.
  if (!nested) progress = static_cast<std::int64_t>(static_cast<std::uint64_t>(progress) + bytes);
  host.Set(kProgressVariable, std::to_string(progress), kProgressContext);
  const std::int64_t maximum = ClampToSigned(state.progressMaximum);
  // During rollback the bar runs backwards: with maximum 1000 and progress 300, it shows 700.
  host.Publish(text, 1, maximum, rollback ? maximum - progress : progress);
  // False once the host asks to stop; callers then end their record.
  return !host.StopRequested();
}

std::string ApplyContext::FailureMessage(ErrorCode code, std::string_view description) const {
  return machine.ErrorText(code) + "\r\r" + std::string(description);
}

StepResult ApplyContext::WithRetry(const std::function<ErrorCode()>& change,
                                   const std::function<std::string(ErrorCode)>& message) {
  for (;;) {
    const ErrorCode code = change();
    // Loops until the change succeeds, the answer is ignore ({false, false}) or the answer is
    // abort ({false, true}).
    if (code == kOk) return {true, false};
    const ErrorAnswer answer = AskError(message(code), static_cast<std::int64_t>(code));
    if (answer.abort) return {false, true};
    if (!answer.retry) return {false, false};
  }
}

// The same loop, but the box is shown promptCode instead of the failure's own code.
StepResult ApplyContext::WithRetry(const std::function<ErrorCode()>& change,
                                   const std::function<std::string(ErrorCode)>& message, std::int64_t promptCode) {
  for (;;) {
    const ErrorCode code = change();
    if (code == kOk) return {true, false};
    const ErrorAnswer answer = AskError(message(code), promptCode);
    if (answer.abort) return {false, true};
    if (!answer.retry) return {false, false};
  }
}

StepResult ApplyContext::WithRetry(const std::function<ErrorCode()>& change, std::string_view description) {
  const std::string text(description);
  return WithRetry(change, [&](ErrorCode code) { return FailureMessage(code, text); });
}

OverwriteAnswer ApplyContext::AskOverwrite(std::string_view source, std::string_view target) {
  return native::AskOverwrite(host, machine, source, target);
}

ApplyContext::ErrorAnswer ApplyContext::AskError(std::string_view message, std::int64_t code) {
  return native::AskError(host, message, code);
}

void ApplyContext::AddUndoRecord(std::string_view change, const std::vector<std::string>& items) {
  if (NativeLoggingOff(host.Get(kLoggingVariable))) return;
  const bool added = native::AddUndoRecord(state, machine, change, items, bitness);
  // A change that gets no record sets the mark to 0, so a later drop removes nothing.
  undoMark_ = added ? state.pendingUndo.size() : 0;
}

void ApplyContext::DropLastUndoRecord() {
  if (NativeLoggingOff(host.Get(kLoggingVariable))) return;
  // Drops only a record this context added, and only while no record has been appended after it.
  if (undoMark_ == 0 || state.pendingUndo.size() != undoMark_) return;
  native::DropLastUndoRecord(state);
  undoMark_ = 0;
}

void ApplyContext::SetBitness(std::string_view mode) {
  bitness = std::string(mode);
  machine.SetBitness(mode);
}

}  // namespace vantrel::native
