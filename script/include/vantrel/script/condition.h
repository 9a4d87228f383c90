#pragma once
// The condition of the flow-control commands If, Else If, While and Until: one comparison chosen
// by a numeric code. A condition never fails: undefined variables read as empty and texts that are
// not numbers compare as text.
//
// Parameters: 1 left operand (a variable, bare name or reference), 2 comparison code "0" to "6",
// 3 right operand (text, expanded), 4 negation flag (truth test).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/script/compiled_script.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script {

// Translates a command parameter into the active language: (text, command identifier, parameter
// position) -> translated text. Passed only while a language is active; the launcher owns the
// translation tables.
using CommandTextTranslator =
    std::function<std::string(std::string_view text, std::string_view commandId, std::size_t position)>;

struct ConditionParameters {
  std::string_view left;
  std::string_view code;
  std::string_view right;
  std::string_view negate;
};

// Comparison codes.
inline constexpr std::string_view kCompareEquals = "0";
inline constexpr std::string_view kCompareContains = "1";
inline constexpr std::string_view kCompareGreater = "2";
inline constexpr std::string_view kCompareContainsAnyCase = "3";
inline constexpr std::string_view kCompareEqualsAnyCase = "4";
inline constexpr std::string_view kCompareExists = "5";
inline constexpr std::string_view kCompareVersionGreater = "6";

bool EvaluateCondition(const ConditionParameters& parameters, const TVariableManager& store);

// Reads the parameters of command commandIndex; with a translator, parameters 1 and 3 are
// translated first.
bool EvaluateCondition(const CompiledScript& script, std::size_t commandIndex, const TVariableManager& store,
                       const CommandTextTranslator& translate = {});

// A decimal text with an optional sign that fits 32 bits; nothing else (no blanks, no hex).
std::optional<std::int32_t> ParseInt32(std::string_view text) noexcept;

// The fields of a version text, as every version comparison of the engine reads it (this one and
// "Check File Version"): up to four "."-separated fields, those past the fourth ignored; a missing
// field, or one that is not a decimal number in 32 bits, counts as 0. Never fails: a version that
// cannot be read compares as what could be read of it.
std::array<std::int64_t, 4> VersionFields(std::string_view text) noexcept;

// True when left is a greater version than right (VersionFields of each): the first differing
// field decides.
bool IsGreaterVersion(std::string_view left, std::string_view right) noexcept;

}  // namespace vantrel::script
