/*
 * Checks condition evaluation. A condition is four texts: a left operand that is a variable name
 * or a reference, a comparison code, a right operand, and a negate flag. It is read against a
 * variable store, either from the four texts directly or from an If command in a compiled script.
 * Code 5 tests whether a name exists, code 6 compares versions through IsGreaterVersion, and the
 * other codes compare texts, switching to numbers when both sides are 32-bit integers. A
 * translator, when given, gets each operand with the command's id before comparing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_builder.h"
#include "vantrel/script/condition.h"

namespace vantrel::script {
namespace {

struct ConditionCase {
  // left is the value given to variable L, and the condition always names L as its left operand.
  std::string_view left;  // value of variable L; "<undefined>" leaves it out
  std::string_view code;
  std::string_view right;
  // "true" in any case and "-1" negate the result, but "1" does not. With an unknown code,
  // negation turns the false result into true.
  std::string_view negate;
  bool expected;
};

// Notable cases: "007" equals "7" because both are integers, while " 7" stays text. Code 1 means
// contains only for text, so "10" against "1" compares as numbers and fails. Code 2 compares
// unsigned bytes, so "\xE9" is greater than "z".
TEST(Condition, ComparisonCodes) {
  const ConditionCase cases[] = {
      // 0: equals; numeric when both are 32-bit integers
      {"abc", "0", "abc", "", true},
      {"abc", "0", "ABC", "", false},
      {"007", "0", "7", "", true},
      {"+7", "0", "7", "", true},
      {"-0", "0", "0", "", true},
      {"2147483648", "0", "+2147483648", "", false},  // beyond 32 bits: text
      {"2147483647", "0", "+2147483647", "", true},
      {" 7", "0", "7", "", false},                     // blanks make text
      // 1: contains (text) / equals (numeric)
      {"10", "1", "1", "", false},
      {"a10", "1", "1", "", true},
      {"Hello", "1", "ell", "", true},
      {"Hello", "1", "ELL", "", false},
      {"Hello", "1", "", "", true},
      // 2: greater, byte-wise unsigned / numeric
      {"9", "2", "10", "", false},
      {"b", "2", "abc", "", true},
      {"abc", "2", "abc", "", false},
      {"abcd", "2", "abc", "", true},
      {"\xE9", "2", "z", "", true},                     // unsigned bytes
      {"-5", "2", "-6", "", true},
      // 3: contains ignoring case
      {"Program Files", "3", "FILES", "", true},
      {"12", "3", "012", "", true},                    // numeric: equal
      {"123", "3", "2", "", false},                    // numeric: not equal
      // 4: equals ignoring case (ASCII only)
      {"TRUE", "4", "true", "", true},
      {"\xC9", "4", "\xE9", "", false},
      // 6: version greater
      {"1.10.0.0", "6", "1.9.5.1", "", true},
      {"2", "6", "2.0", "", false},
      {"2.0.1", "6", "2", "", true},
      // unknown codes
      {"a", "7", "a", "", false},
      {"a", "", "a", "", false},
      {"a", "00", "a", "", false},
      {"a", "7", "a", "TRUE", true},
      // negation
      {"a", "0", "a", "true", false},
      {"a", "0", "a", "-1", false},
      {"a", "0", "a", "1", true},
      // undefined reads as empty
      {"<undefined>", "0", "", "", true},
      {"<undefined>", "2", "", "", false},
  };
  for (const auto& c : cases) {
    // A new store for each case, so an undefined L really is absent and not left over from the
    // case before.
    TVariableManager store;
    if (c.left != "<undefined>") store.Set("L", c.left);
    EXPECT_EQ(EvaluateCondition({"L", c.code, c.right, c.negate}, store), c.expected)
        << "'" << c.left << "' " << c.code << " '" << c.right << "' negate '" << c.negate << "'";
  }
}

TEST(Condition, OperandsAreNamesOrReferencesAndExpand) {
  TVariableManager store;
  store.Set("DIR", "$ROOT$\\sub");
  store.Set("ROOT", "C:");
  store.Set("WANT", "C:\\sub");
  // Operands expand fully, so DIR's value "$ROOT$\\sub" becomes "C:\\sub" and equals the expanded
  // WANT. A trailing backslash makes the texts differ.
  EXPECT_TRUE(EvaluateCondition({"DIR", "0", "$WANT$", ""}, store));
  EXPECT_TRUE(EvaluateCondition({"$DIR$", "0", "$ROOT$\\sub", ""}, store));
  EXPECT_FALSE(EvaluateCondition({"DIR", "0", "$ROOT$\\sub\\", ""}, store));
}

TEST(Condition, ExistenceUsesTheNameAsWritten) {
  TVariableManager store;
  store.Set("X", "");
  // Code 5 looks up the name as written. X exists even with an empty value, but "$X$" is not taken
  // as a reference here and is not a defined name.
  EXPECT_TRUE(EvaluateCondition({"X", "5", "", ""}, store));
  EXPECT_FALSE(EvaluateCondition({"$X$", "5", "", ""}, store));
  EXPECT_TRUE(EvaluateCondition({"UNDEFINED", "5", "", "TRUE"}, store));
  EXPECT_FALSE(EvaluateCondition({"X", "5", "", "TRUE"}, store));
}

// Fields compare as numbers from left to right, and a missing field counts as 0, so "2" and "2.0"
// are equal. As the cases show, a fifth field is not counted, a non-numeric field such as "x"
// counts as 0, and so does a field beyond 32 bits.
TEST(Condition, VersionFields) {
  struct {
    std::string_view left, right;
    bool greater;
  } cases[] = {
      {"1.10.0.0", "1.9.5.1", true}, {"1.9.5.1", "1.10.0.0", false}, {"2", "2.0", false},
      {"2.0", "2", false},           {"1.0.0.1", "1", true},          {"1.2.3.4.9", "1.2.3.4", false},
      {"1.2.", "1.2.0", false},      {"1.x.5", "1.0.4", true},        {"", "0", false},
      {"3.0", "", true},             {"99999999999.0", "0.1", false},  // a field beyond 32 bits counts as 0
  };
  for (const auto& c : cases) EXPECT_EQ(IsGreaterVersion(c.left, c.right), c.greater) << c.left << " > " << c.right;
}

TEST(Condition, ReadsCommandParametersAndTranslatesOperands) {
  using testing::BuildScript;
  const CompiledScript script = BuildScript({{"If", {"LANG", "0", "Deutsch", ""}}});
  TVariableManager store;
  store.Set("LANG", "German");
  // Without a translator, "German" is compared with the untranslated "Deutsch", and the condition
  // is false.
  EXPECT_FALSE(EvaluateCondition(script, 0, store));

  std::vector<std::string> calls;
  const CommandTextTranslator translate = [&](std::string_view text, std::string_view id, std::size_t position) {
    calls.push_back(std::string(text) + "|" + std::string(id) + "|" + std::to_string(position));
    return std::string(text == "Deutsch" ? "German" : text);
  };
  EXPECT_TRUE(EvaluateCondition(script, 0, store, translate));
  // The translator is called once for each operand, left first. Each call gets the operand's text,
  // the command's id and its parameter position counted from 1, so the right operand is at 3.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "LANG|" + script.commandIds[0] + "|1");
  EXPECT_EQ(calls[1], "Deutsch|" + script.commandIds[0] + "|3");
}

}  // namespace
}  // namespace vantrel::script
