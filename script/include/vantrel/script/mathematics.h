#pragma once
// The Mathematics command: signed 64-bit arithmetic, bit operations, character codes and a small
// linear congruential generator.
//
// Parameters: 1 operand A, 2 operand B, 3 operation code, 4 result variable.
//
//   0 A+B   1 A-B   2 A*B   3 A div B (truncating)   4 A mod B (sign of A)
//   5 and   6 or    7 xor   8 A shl B   9 A shr B (zero-filled)   10 not A
//   11 code (0-255) of the first character of parameter 1   12 the character with code A and 255
//   13 multiplier := A, increment := B; A+B    14 seed := A; A as 32 bits
//   15 x := multiplier*seed + increment (32 bits); seed := x mod 32767; x mod A
//
// A failure (an operand that is not a decimal number, division by zero, a result outside 64 bits,
// a negative shift count, an unknown code) stores an empty result; a shift by 64 or more bits
// gives 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/script/compiled_script.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script {

inline constexpr std::string_view kMathematicsCommand = "Mathematics";

// The generator state; one per process, all zero at start.
struct RandomGenerator {
  std::int32_t multiplier = 0;
  std::int32_t increment = 0;
  std::int32_t seed = 0;
};
RandomGenerator& MathematicsGenerator();

// A decimal text with an optional sign that fits 64 bits; nothing else (no blanks, no hex).
std::optional<std::int64_t> ParseInt64(std::string_view text) noexcept;

// The result text for expanded operands and code, or nullopt on failure. Codes 13 to 15 update
// the generator.
std::optional<std::string> ComputeMathematics(std::string_view a, std::string_view b, std::string_view code,
                                              RandomGenerator& generator);

// Handler core: expands parameters 1 to 3, computes, and when the result variable (bare name or
// reference) is not empty stores the result, or empty on failure, with the context
// "Mathematics Action"; a missing result variable is created empty first.
void RunMathematics(std::string_view a, std::string_view b, std::string_view code, std::string_view resultVariable,
                    TVariableManager& store, RandomGenerator& generator = MathematicsGenerator());
void RunMathematics(const CompiledScript& script, std::size_t commandIndex, TVariableManager& store,
                    RandomGenerator& generator = MathematicsGenerator());

}  // namespace vantrel::script
