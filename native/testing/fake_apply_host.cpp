/*
 * Plays the host side of an apply run in memory: each call is recorded in a public container in
 * call order, and answers come from values a test seeds beforehand. Set updates the map that Get
 * reads and also appends to an assignment log, so a test sees both final values and their history.
 * Ask takes queued answers front first.
 */
#include "vantrel/native/testing/fake_apply_host.h"

#include <algorithm>

namespace vantrel::native::testing {

// Seeded defaults that a test may overwrite before the run; Get of any name not listed here
// returns an empty string.
FakeApplyHost::FakeApplyHost()
    : variables{{"NATIVE_ERROR", "PROMPT"},           {"NATIVE_OVERWRITE", "PROMPT"},
                {"NATIVE_OVERWRITE_OLDER", "FALSE"},  {"NATIVE_ROLLBACK", "TRUE"},
                {"NATIVE_PROGRESS", "0"},             {"NATIVE_LOGGING", ""},
                {"ZEPH_IsCancelled", "FALSE"}} {}

std::vector<std::string> FakeApplyHost::LinesFrom(std::string_view first) const {
  // An empty first returns every logged line. A first that was never logged makes find return
  // end(), so the result is empty. Only the first exact match counts.
  auto start = first.empty() ? lines.begin() : std::find(lines.begin(), lines.end(), first);
  return {start, lines.end()};
}

std::string FakeApplyHost::Get(std::string_view name) {
  const auto found = variables.find(name);
  return found == variables.end() ? std::string() : found->second;
}

void FakeApplyHost::Set(std::string_view name, std::string_view value, std::string_view context) {
  variables[std::string(name)] = std::string(value);
  assignments.push_back({std::string(name), std::string(value), std::string(context)});
}

void FakeApplyHost::Log(std::string_view line) { lines.emplace_back(line); }

void FakeApplyHost::Publish(std::string_view text, std::int64_t minimum, std::int64_t maximum,
                            std::int64_t position) {
  published.push_back({std::string(text), minimum, maximum, position});
}

// With no stop callback set, a stop is never requested.
bool FakeApplyHost::StopRequested() { return stop && stop(); }

bool FakeApplyHost::Silent() { return silent; }

std::string FakeApplyHost::Message(std::size_t slot) {
  const auto found = messages.find(slot);
  return found == messages.end() ? std::string() : found->second;
}

BoxAnswer FakeApplyHost::Ask(BoxKind kind, std::string_view text, std::string_view caption) {
  questions.push_back({kind, std::string(text), std::string(caption)});
  // Once the queued answers run out, every further question is answered kCancel.
  if (answers.empty()) return BoxAnswer::kCancel;
  const BoxAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace vantrel::native::testing
