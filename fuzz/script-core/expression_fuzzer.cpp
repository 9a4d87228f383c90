// libFuzzer target over the condition of the flow-control commands and the Evaluate Expression
// language. The whole input is an expression; its lines are also the value of the left variable,
// the comparison code, the right operand and the negation flag of a condition. Checks beyond
// "no crash":
//   - an expression evaluates to "TRUE", "FALSE", "ERROR" or empty;
//   - a valid expression keeps its value in parentheses and when and-ed with a true comparison;
//   - the syntax check agrees with evaluating the text with "$" read as quotes;
//   - the negation flag inverts a condition; no two versions are each greater than the other.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "vantrel/script/condition.h"
#include "vantrel/script/expression.h"

namespace {

using namespace vantrel::script;
using fuzzing::Require;

void CheckExpression(std::string_view text) {
  const std::string result = EvaluateExpressionText(text);
  Require(result == "TRUE" || result == "FALSE" || result == "ERROR" || result.empty());
  if (result == "TRUE" || result == "FALSE") {
    Require(EvaluateExpressionText("(" + std::string(text) + ")") == result);
    Require(EvaluateExpressionText(std::string(text) + " and \"1\"=\"1\"") == result);
  }
  std::string quoted(text);
  std::replace(quoted.begin(), quoted.end(), '$', '"');
  Require(ExpressionSyntaxOk(text) == (EvaluateExpressionText(quoted) != "ERROR"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckExpression(input);

  const auto parts = fuzzing::SplitLines(input, 4);
  TVariableManager store;
  store.Set("L", parts[0]);
  store.Set("R", parts[2]);
  store.Set("SELF", "$SELF$$L$");
  for (std::string_view left : {std::string_view("L"), std::string_view("$SELF$"), parts[0]}) {
    const bool plain = EvaluateCondition({left, parts[1], parts[2], ""}, store);
    const bool negated = EvaluateCondition({left, parts[1], parts[2], "TRUE"}, store);
    Require(plain != negated);
    (void)EvaluateCondition({left, parts[1], parts[2], parts[3]}, store);
  }
  Require(!(IsGreaterVersion(parts[0], parts[2]) && IsGreaterVersion(parts[2], parts[0])));
  return 0;
}
