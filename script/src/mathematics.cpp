/*
 * Evaluates the Mathematics command: operands and an operation code arrive as text, are parsed as
 * signed 64-bit integers, and the outcome is written back as text, or empty on any failure. Codes
 * 0 to 9 are checked arithmetic, bitwise and shift operations, 10 to 12 take one operand, and 13
 * to 15 drive a 32-bit linear congruential generator whose state persists across calls.
 */
#include "vantrel/script/mathematics.h"

#include <charconv>
#include <limits>

namespace vantrel::script {

namespace {

using Result = std::optional<std::int64_t>;

// Keeps the low 32 bits as a signed value: 4294967301 gives 5, and 4294967295 gives -1.
std::int32_t Low32(std::int64_t value) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

Result Arithmetic(int code, std::int64_t a, std::int64_t b) noexcept {
  std::int64_t r = 0;
  switch (code) {
    case 0:
      if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
      return r;
    case 1:
      if (__builtin_sub_overflow(a, b, &r)) return std::nullopt;
      return r;
    case 2:
      if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
      return r;
    case 3:
      // Division fails on zero and on the one quotient that overflows, the minimum divided by -1.
      if (b == 0 || (a == std::numeric_limits<std::int64_t>::min() && b == -1)) return std::nullopt;
      return a / b;
    case 4:
      if (b == 0) return std::nullopt;
      if (b == -1) return 0;  // a % -1 traps for the smallest a; the remainder is always 0
      return a % b;
    case 5:
      return a & b;
    case 6:
      return a | b;
    case 7:
      return a ^ b;
    case 8:
      if (b < 0) return std::nullopt;
      // Shifts act on the unsigned bit pattern; counts of 64 or more give 0 and negative counts
      // fail.
      return b >= 64 ? 0 : static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << b);
    case 9:
      if (b < 0) return std::nullopt;
      // Zeros fill from the left, so -1 shifted right by 60 gives 15.
      return b >= 64 ? 0 : static_cast<std::int64_t>(static_cast<std::uint64_t>(a) >> b);
    default:
      return std::nullopt;
  }
}

}  // namespace

RandomGenerator& MathematicsGenerator() {
  static RandomGenerator generator;
  return generator;
}

std::optional<std::int64_t> ParseInt64(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // One leading plus is accepted, a second is not; an empty text or a lone minus fails, as do
  // trailing characters and values outside 64 bits.
  if (text.empty() || text.front() == '+' || (text.front() == '-' && text.size() == 1)) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string> ComputeMathematics(std::string_view a, std::string_view b, std::string_view code,
                                              RandomGenerator& generator) {
  const auto op = ParseInt64(code);
  if (!op || *op < 0 || *op > 15) return std::nullopt;
  // Code 11 reads a as text, not a number: the first byte's value, so A gives 65; an empty a
  // fails.
  if (*op == 11) {
    if (a.empty()) return std::nullopt;
    return std::to_string(static_cast<unsigned char>(a.front()));
  }
  const auto valueA = ParseInt64(a);
  if (!valueA) return std::nullopt;
  const std::int64_t va = *valueA;
  // Only codes 0 to 9 and 13 parse b; for the others b may hold anything.
  const bool readsB = *op <= 9 || *op == 13;
  std::int64_t vb = 0;
  if (readsB) {
    const auto valueB = ParseInt64(b);
    if (!valueB) return std::nullopt;
    vb = *valueB;
  }

  switch (*op) {
    case 10:
      return std::to_string(~va);
    case 12:
      // Only the low byte counts: 321 gives the character with code 65.
      return std::string(1, static_cast<char>(static_cast<unsigned char>(va & 0xFF)));
    case 13: {
      generator.multiplier = Low32(va);
      generator.increment = Low32(vb);
      std::int64_t sum = 0;
      if (__builtin_add_overflow(va, vb, &sum)) return std::nullopt;
      return std::to_string(sum);
    }
    case 14:
      generator.seed = Low32(va);
      return std::to_string(generator.seed);
    case 15: {
      // Unsigned 32-bit arithmetic wraps instead of overflowing; e.g. multiplier 3, seed 10 and
      // increment 1 give 31, the seed becomes 31 and an a of 7 returns 3. The seed advances even
      // when a is 0 and the call fails.
      const std::uint32_t product = static_cast<std::uint32_t>(generator.multiplier) *
                                        static_cast<std::uint32_t>(generator.seed) +
                                    static_cast<std::uint32_t>(generator.increment);
      const std::int64_t x = static_cast<std::int32_t>(product);
      generator.seed = static_cast<std::int32_t>(x % 32767);
      if (va == 0) return std::nullopt;
      return std::to_string(x % va);
    }
    default: {
      const Result r = Arithmetic(static_cast<int>(*op), va, vb);
      if (!r) return std::nullopt;
      return std::to_string(*r);
    }
  }
}

void RunMathematics(std::string_view a, std::string_view b, std::string_view code, std::string_view resultVariable,
                    TVariableManager& store, RandomGenerator& generator) {
  static const std::string kContext = std::string(kMathematicsCommand) + " Action";
  const auto result = ComputeMathematics(store.Expand(a), store.Expand(b), store.Expand(code), generator);
  const std::string_view name = VariableName(resultVariable);
  // When VariableName yields no name nothing is stored, though the generator codes have already
  // changed its state.
  if (name.empty()) return;
  if (!store.Exists(name)) store.Initialise(name, "", kContext);
  store.Assign(name, result.value_or(std::string()), kContext);
}

void RunMathematics(const CompiledScript& script, std::size_t commandIndex, TVariableManager& store,
                    RandomGenerator& generator) {
  RunMathematics(script.Parameter(commandIndex, 1), script.Parameter(commandIndex, 2), script.Parameter(commandIndex, 3),
                 script.Parameter(commandIndex, 4), store, generator);
}

}  // namespace vantrel::script
