/*
 * A test ApplyHost that keeps variables in a map under their upper-cased names, so Get and Set
 * match a name in any letter case, and appends every logged line to lines. The other callbacks do
 * nothing or give fixed answers: always silent, never stopping, Cancel for any box, an empty
 * message.
 */
#pragma once
// An ApplyHost that only holds variables and collects log lines: all the undo log reads of a run.

#include <map>
#include <string>
#include <vector>

#include "vantrel/native/apply_host.h"
#include "vantrel/script/ascii.h"

namespace vantrel::native {

class VariableHost : public ApplyHost {
 public:
  std::map<std::string, std::string, std::less<>> variables;
  std::vector<std::string> lines;

  // A name that was never set reads as the empty string.
  std::string Get(std::string_view name) override {
    const auto it = variables.find(script::AsciiToUpper(name));
    return it == variables.end() ? std::string() : it->second;
  }
  // The third argument is ignored; only the value is stored, and it replaces any earlier one.
  void Set(std::string_view name, std::string_view value, std::string_view) override {
    variables[script::AsciiToUpper(name)] = std::string(value);
  }
  void Log(std::string_view line) override { lines.emplace_back(line); }
  void Publish(std::string_view, std::int64_t, std::int64_t, std::int64_t) override {}
  bool StopRequested() override { return false; }
  bool Silent() override { return true; }
  std::string Message(std::size_t) override { return {}; }
  BoxAnswer Ask(BoxKind, std::string_view, std::string_view) override { return BoxAnswer::kCancel; }
};

}  // namespace vantrel::native
