/*
 * Evaluates If-style conditions: either an exists test on a variable, or a comparison between a
 * variable's value and a right-hand text under a comparison code, optionally negated. Values that
 * both parse as 32-bit integers are compared as numbers. The version code compares dot-separated
 * fields, and the other codes compare text. The command-level overload takes parameters 1 to 4
 * from the compiled script and can translate the two operands first.
 */
#include "vantrel/script/condition.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "vantrel/script/ascii.h"

namespace vantrel::script {

namespace {

bool ContainsText(std::string_view text, std::string_view part) noexcept {
  return text.find(part) != std::string_view::npos;
}

bool ContainsTextAnyCase(std::string_view text, std::string_view part) noexcept {
  return IFind(text, part) != std::string_view::npos;
}

// Byte-wise order of unsigned characters.
bool TextGreater(std::string_view left, std::string_view right) noexcept {
  return std::lexicographical_compare(right.begin(), right.end(), left.begin(), left.end(),
                                      [](char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
}

// Unknown codes give false. For the contains codes, two numeric operands are tested for equality:
// "12" contains "2" is false, since 12 != 2.
bool Compare(std::string_view code, std::string_view left, std::string_view right) {
  if (code == kCompareVersionGreater) return IsGreaterVersion(left, right);
  const auto leftNumber = ParseInt32(left);
  const auto rightNumber = ParseInt32(right);
  const bool numeric = leftNumber && rightNumber;
  if (code == kCompareEquals) return numeric ? *leftNumber == *rightNumber : left == right;
  if (code == kCompareContains) return numeric ? *leftNumber == *rightNumber : ContainsText(left, right);
  if (code == kCompareGreater) return numeric ? *leftNumber > *rightNumber : TextGreater(left, right);
  if (code == kCompareContainsAnyCase) return numeric ? *leftNumber == *rightNumber : ContainsTextAnyCase(left, right);
  if (code == kCompareEqualsAnyCase) return numeric ? *leftNumber == *rightNumber : IEquals(left, right);
  return false;
}

}  // namespace

// Accepts one optional '+' or a '-' sign followed by digits that fill the whole text; "", "+",
// "-", "++1", " 1" and values outside int32 give nullopt.
std::optional<std::int32_t> ParseInt32(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || (text.front() == '-' && text.size() == 1)) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Reads up to four dot-separated fields; missing or non-numeric fields count as 0 and anything
// after the fourth is ignored, so "1.2" reads as 1,2,0,0.
std::array<std::int64_t, 4> VersionFields(std::string_view text) noexcept {
  std::array<std::int64_t, 4> fields{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t dot = text.find('.');
    const std::string_view field = text.substr(0, dot);
    fields[i] = ParseInt32(field).value_or(0);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return fields;
}

// Compares field by field: "1.10" is greater than "1.9" because 10 > 9, while "1.2" and "1.2.0"
// are equal, so neither is greater.
bool IsGreaterVersion(std::string_view left, std::string_view right) noexcept {
  const auto l = VersionFields(left);
  const auto r = VersionFields(right);
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (l[i] != r[i]) return l[i] > r[i];
  }
  return false;
}

bool EvaluateCondition(const ConditionParameters& parameters, const TVariableManager& store) {
  bool outcome;
  if (parameters.code == kCompareExists) {
    // The name as written: a reference here tests a variable whose name has dollar signs.
    outcome = store.Exists(parameters.left);
  } else {
    // Loops evaluate their condition on every pass: expand only what holds a reference.
    const auto hasReference = [](std::string_view text) {
      return std::find(text.begin(), text.end(), '$') != text.end();
    };
    // The left parameter names a variable; its stored value, not the name, is compared, and that
    // value is expanded only if it contains '$'.
    std::string left = store.Get(VariableName(parameters.left));
    if (hasReference(left)) left = store.Expand(left);
    std::string right;
    const std::string_view rightText = hasReference(parameters.right) ? (right = store.Expand(parameters.right))
                                                                      : parameters.right;
    outcome = Compare(parameters.code, left, rightText);
  }
  return IsTrue(parameters.negate) ? !outcome : outcome;
}

bool EvaluateCondition(const CompiledScript& script, std::size_t commandIndex, const TVariableManager& store,
                       const CommandTextTranslator& translate) {
  std::string left = script.Parameter(commandIndex, 1);
  std::string right = script.Parameter(commandIndex, 3);
  if (translate) {
    const std::string_view id = script.CommandId(commandIndex);
    left = translate(left, id, 1);
    right = translate(right, id, 3);
  }
  return EvaluateCondition(
      {left, script.Parameter(commandIndex, 2), right, script.Parameter(commandIndex, 4)}, store);
}

}  // namespace vantrel::script
