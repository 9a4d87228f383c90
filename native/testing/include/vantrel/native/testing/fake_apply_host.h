#pragma once
// A recording apply host for host tests: variables in a case-insensitive map, every assignment,
// log line and published progress kept in order, box answers scripted in advance.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vantrel/native/apply_host.h"
#include "vantrel/script/ascii.h"

namespace vantrel::native::testing {

class FakeApplyHost : public ApplyHost {
 public:
  struct Assignment {
    std::string name;
    std::string value;
    std::string context;
  };
  struct Progress {
    std::string text;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::int64_t position = 0;
  };
  struct Question {
    BoxKind kind = BoxKind::kError;
    std::string text;
    std::string caption;
  };

  // The policy and progress variables with their values at a script's start.
  FakeApplyHost();

  std::unordered_map<std::string, std::string, script::IHash, script::IEqual> variables;
  std::vector<Assignment> assignments;
  std::vector<std::string> lines;
  std::vector<Progress> published;
  std::vector<Question> questions;
  // Answers of the next boxes, in order; a box with none left answers Cancel.
  std::deque<BoxAnswer> answers;
  // Message table slots that differ from "" (the host then has no text: the engine's default).
  std::map<std::size_t, std::string> messages;
  bool silent = false;
  // Called by StopRequested; a test sets it to cancel at a chosen point.
  std::function<bool()> stop;

  // The log lines from the first one equal to first on (all of them when first is empty).
  std::vector<std::string> LinesFrom(std::string_view first) const;

  std::string Get(std::string_view name) override;
  void Set(std::string_view name, std::string_view value, std::string_view context) override;
  void Log(std::string_view line) override;
  void Publish(std::string_view text, std::int64_t minimum, std::int64_t maximum, std::int64_t position) override;
  bool StopRequested() override;
  bool Silent() override;
  std::string Message(std::size_t slot) override;
  BoxAnswer Ask(BoxKind kind, std::string_view text, std::string_view caption) override;
};

}  // namespace vantrel::native::testing
