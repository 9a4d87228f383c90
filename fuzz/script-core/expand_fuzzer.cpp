// libFuzzer target over reference expansion. The store holds plain values, references, values
// completed by the text after them, self-references and a cycle; the input is both a text to expand
// and the value of one more variable. Checks beyond "no crash":
//   - a text without "$" comes back unchanged;
//   - wherever the plain rule (replace, rescan from the start of the value) ends within a small
//     step budget, Expand gives the same text;
//   - "$NEWLINE$" conversion leaves no CR LF behind.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/variable_manager.h"

namespace {

using namespace vantrel::script;
using fuzzing::Require;

const std::map<std::string, std::string>& FixedValues() {
  static const std::map<std::string, std::string> values = {
      {"A", "x"},        {"B", "$A$$A$"},   {"SELF", "x$SELF$"}, {"C1", "[$C2$]"},  {"C2", "($C1$)"},
      {"HALF", "$A"},    {"EMPTY", ""},     {"DOLLAR", "$"},     {"NEST", "$B$$B$"}, {"TAIL", "A$"},
      {"LOOP", "$LOOP"}, {"X", "$F$"},
  };
  return values;
}

// The rule as written, in place; nullopt when it does not end within the budget.
std::optional<std::string> PlainExpand(const std::map<std::string, std::string>& vars, std::string text) {
  std::size_t p = 0;
  for (int steps = 0; steps < 200; ++steps) {
    const std::size_t a = text.find('$', p);
    if (a == std::string::npos) return text;
    const std::size_t b = text.find('$', a + 1);
    const std::string name = b == std::string::npos ? std::string() : text.substr(a + 1, b - a - 1);
    auto it = name.empty() ? vars.end() : vars.find(AsciiToUpper(name));
    if (it != vars.end()) {
      text.replace(a, b - a + 1, it->second);
      p = a;
      if (text.size() > 20000) return std::nullopt;
    } else {
      p = a + name.size() + 1;
    }
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  static TVariableManager& store = [] () -> TVariableManager& {
    static TVariableManager s;
    for (const auto& [name, value] : FixedValues()) s.Set(name, value);
    return s;
  }();
  store.Set("F", input);
  std::map<std::string, std::string> vars = FixedValues();
  vars["F"] = std::string(input);

  for (std::string_view text : {input, std::string_view("<$F$>"), std::string_view("$X$")}) {
    const std::string expanded = store.Expand(text);
    if (text.find('$') == std::string_view::npos) Require(expanded == text);
    if (auto plain = PlainExpand(vars, std::string(text))) Require(expanded == *plain);
    (void)store.ExpandQuoted(text);
  }

  (void)store.GetReferenced(input);
  (void)ExpandBuildConstants(input, {"A", "#B#", "B", "#A#", "N", "#N#.", "X", "$NEWLINE$"});
  Require(NewlineToText(input).find("\r\n") == std::string::npos);
  return 0;
}
