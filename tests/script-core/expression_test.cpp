/*
 * Checks the expression evaluator through its text entry point, its syntax check and the Evaluate
 * Expression command. The cases cover the comparison rules, left-to-right combination and the
 * split between ERROR and an empty result. They also cover nesting depth and silent overrides.
 * Each table pairs an input text with the expected result string and reports the text when a case
 * fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "script_builder.h"
#include "vantrel/script/expression.h"

namespace vantrel::script {
namespace {

TEST(Expression, Evaluation) {
  struct {
    std::string_view text;
    std::string_view result;
  } cases[] = {
      {R"("a" = "a")", "TRUE"},
      {R"("a"="b")", "FALSE"},
      {R"(   "1" = "1"   )", "TRUE"},
      {R"("5" < "10")", "TRUE"},    // numeric
      {R"("5" < "10a")", "FALSE"},  // text, byte-wise
      {R"("+5" = "5")", "TRUE"},
      {R"("-0" = "+0")", "TRUE"},
      {R"("-" < "0")", "TRUE"},  // a sign alone is text
      {R"("100000000000000000000" > "99999999999999999999")", "TRUE"},  // numbers of any length
      {R"("-100000000000000000000" < "-99999999999999999999")", "TRUE"},
      {R"("B" < "a")", "TRUE"},  // case-sensitive
      {R"("a""b" <> "a")", "TRUE"},
      {R"("a""b" = "a""b")", "TRUE"},
      {R"("" = "")", "TRUE"},
      {R"("1"<>"2")", "TRUE"},
      {R"("2"<="2")", "TRUE"},
      {R"("3">="4")", "FALSE"},
      {R"("b">"a")", "TRUE"},
      // Strictly left to right, no precedence.
      {R"("1"="1" or "1"="2" and "1"="2")", "FALSE"},
      {R"("1"="2" and "1"="2" or "1"="1")", "TRUE"},
      {R"(("1"="2" or "1"="1") and "a"="a")", "TRUE"},
      {R"("1"="1" and ("2"="2" or ("3"="4")))", "TRUE"},
      {R"("1"="1"and"2"="2")", "TRUE"},  // an operator word ends at a quote
      // Text left over: ERROR.
      {R"("1"="1" AND "1"="1")", "ERROR"},
      {R"("1"="1" xor "1"="1")", "ERROR"},
      {R"("1"="1"))", "ERROR"},
      {R"("1" == "1")", "ERROR"},
      {R"("1" "1")", "ERROR"},
      {R"(a = "1")", "ERROR"},
      {R"("1" = 1 and "2"="2")", "ERROR"},
      {R"($X$ = "1")", "ERROR"},
      // Failed exactly at the end of the text: empty.
      {R"("1"="1" and)", ""},
      {R"("1"="1" and )", ""},
      {R"("1"="1" or ()", ""},
      {R"(("1"="1")", ""},
      {R"("1" = 1)", ""},
      {R"("abc)", ""},
      {R"("1" =)", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EvaluateExpressionText(c.text), c.result) << c.text;
}

// Nesting 150 levels deep must still evaluate, while 100000 levels must come back as ERROR rather
// than exhaust the stack, so any depth limit lies between the two.
TEST(Expression, NestingLimitGivesAnErrorNotACrash) {
  std::string deep = std::string(150, '(') + R"("1"="1")" + std::string(150, ')');
  EXPECT_EQ(EvaluateExpressionText(deep), "TRUE");
  std::string tooDeep = std::string(100000, '(') + R"("1"="1")" + std::string(100000, ')');
  EXPECT_EQ(EvaluateExpressionText(tooDeep), "ERROR");
}

// References count as operands only in the syntax check; the evaluator itself rejects "$X$" as
// left-over text, as the evaluation table shows.
TEST(Expression, SyntaxCheckReadsReferencesAsOperands) {
  EXPECT_TRUE(ExpressionSyntaxOk("$A$ = $B$"));
  EXPECT_TRUE(ExpressionSyntaxOk("($A$ < $B$) or $C$ <> \"x\""));
  EXPECT_TRUE(ExpressionSyntaxOk("$A$ = $B$ and"));  // empty result, not ERROR
  EXPECT_FALSE(ExpressionSyntaxOk("$A$ == $B$"));
  EXPECT_FALSE(ExpressionSyntaxOk("$A$ = $B$ AND $C$ = $D$"));
}

// The result name may be written as a reference or bare, and both store into RESULT. Values are
// substituted in quotes, so a path with spaces compares as one quoted operand. An undefined
// reference stays as written, and the text then evaluates to ERROR.
TEST(Expression, CommandExpandsQuotedAndStoresTheResult) {
  TVariableManager store;
  store.Set("A", "5");
  store.Set("B", "10");
  RunEvaluateExpression("$A$ < $B$", "$RESULT$", store);
  EXPECT_EQ(store.Get("RESULT"), "TRUE");
  store.Set("PATH", "C:\\Program Files");
  RunEvaluateExpression("$PATH$ = \"C:\\Program Files\"", "RESULT", store);
  EXPECT_EQ(store.Get("RESULT"), "TRUE");
  RunEvaluateExpression("$A$ < $B$ and", "RESULT", store);
  EXPECT_TRUE(store.Exists("RESULT"));
  EXPECT_EQ(store.Get("RESULT"), "");
  RunEvaluateExpression("$UNDEFINED$ = \"1\"", "OTHER", store);
  EXPECT_EQ(store.Get("OTHER"), "ERROR");

  // The script overload reads the expression and the result name as the first command's two
  // parameters.
  const CompiledScript script = testing::BuildScript({{"Evaluate Expression", {"$A$ > $B$", "R2"}}});
  RunEvaluateExpression(script, 0, store);
  EXPECT_EQ(store.Get("R2"), "FALSE");
}

// A silent override on RESULT keeps the stored value even though the expression itself evaluates
// to TRUE.
TEST(Expression, SilentOverrideOfTheResultVariableWins) {
  TVariableManager store;
  store.SetOverrides({{"RESULT", "fixed"}}, true);
  store.Set("RESULT", "fixed");
  RunEvaluateExpression(R"("1"="1")", "RESULT", store);
  EXPECT_EQ(store.Get("RESULT"), "fixed");
}

}  // namespace
}  // namespace vantrel::script
