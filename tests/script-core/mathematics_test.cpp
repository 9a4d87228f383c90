/*
 * Drives ComputeMathematics, which takes two operands as decimal 64-bit text and an operation
 * code. It returns the result text, or nullopt on overflow, bad input or an unknown code. It also
 * drives RunMathematics, which expands its parameters and stores the result. A RandomGenerator
 * carries seed, multiplier and increment from call to call, so the generator checks depend on
 * running in order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "script_builder.h"
#include "vantrel/script/mathematics.h"

namespace vantrel::script {
namespace {

// These are the bounds of a signed 64-bit integer; going past either one makes the operation fail
// instead of wrapping.
constexpr std::string_view kMax = "9223372036854775807";
constexpr std::string_view kMin = "-9223372036854775808";
const std::optional<std::string> kFails;

// Code 2 multiplies, so 2^32 squared overflows while 3037000499 squared still fits. Code 8 shifts
// left, and 1 << 63 lands on the minimum. Code 9 shifts right zero-filled, so -1 >> 60 is 15.
// Shift counts of 64 give 0, and negative counts fail.
TEST(Mathematics, Operations) {
  struct {
    std::string_view a, b, code;
    std::optional<std::string> result;
  } cases[] = {
      {"2", "3", "0", "5"},
      {"-2", "+3", "0", "1"},
      {kMax, "1", "0", kFails},  // overflow
      {kMin, "-1", "0", kFails},
      {kMin, "1", "1", kFails},
      {"10", "15", "1", "-5"},
      {"4294967296", "4294967296", "2", kFails},
      {"3037000499", "3037000499", "2", "9223372030926249001"},
      {"-7", "2", "3", "-3"},  // truncating
      {"7", "0", "3", kFails},
      {kMin, "-1", "3", kFails},
      {"-7", "2", "4", "-1"},  // sign of A
      {"7", "-2", "4", "1"},
      {"7", "0", "4", kFails},
      {kMin, "-1", "4", "0"},
      {"12", "10", "5", "8"},
      {"12", "10", "6", "14"},
      {"12", "10", "7", "6"},
      {"1", "62", "8", "4611686018427387904"},
      {"1", "63", "8", std::string(kMin)},
      {"1", "64", "8", "0"},
      {"1", "-1", "8", kFails},
      {"-1", "60", "9", "15"},  // zero-filled
      {"-1", "0", "9", "-1"},
      {"-1", "64", "9", "0"},
      {"-1", "-3", "9", kFails},
      {"0", "junk", "10", "-1"},  // B is not read
      {kMin, "", "10", std::string(kMax)},
      {"A", "", "11", "65"},
      {"\xE9t\xE9", "", "11", "233"},  // unsigned character code
      {"", "", "11", kFails},
      {"abc", "", "0", kFails},
      {"5", "", "0", kFails},
      {"1.5", "1", "0", kFails},
      {" 1", "1", "0", kFails},
      {"0x10", "1", "0", kFails},
      {"99999999999999999999", "1", "0", kFails},
      {"1", "1", "16", kFails},
      {"1", "1", "-1", kFails},
      {"1", "1", "", kFails},
  };
  for (const auto& c : cases) {
    RandomGenerator generator;
    EXPECT_EQ(ComputeMathematics(c.a, c.b, c.code, generator), c.result)
        << "A='" << c.a << "' B='" << c.b << "' code " << c.code;
  }
}

// Code 12 returns one character from the low byte of A: 321 and 65 share a low byte, 256 yields
// NUL and -1 yields 0xFF.
TEST(Mathematics, CharacterFromLowByte) {
  RandomGenerator generator;
  EXPECT_EQ(ComputeMathematics("321", "", "12", generator), "A");  // 321 = 256 + 65
  EXPECT_EQ(ComputeMathematics("-1", "", "12", generator), "\xFF");
  EXPECT_EQ(ComputeMathematics("256", "", "12", generator), std::string(1, '\0'));
}

// Code 13 stores A as the multiplier and B as the increment, each cut to the low 32 bits, and
// returns A + B. Code 14 sets the seed. Code 15 steps the state and returns a value whose sign
// follows the seed.
TEST(Mathematics, SeededGeneratorIsReproducible) {
  RandomGenerator generator;
  EXPECT_EQ(ComputeMathematics("1103515245", "12345", "13", generator), "1103527590");
  EXPECT_EQ(ComputeMathematics("42", "", "14", generator), "42");
  // x wraps at 32 bits; the seed keeps the sign of x.
  EXPECT_EQ(ComputeMathematics("100", "", "15", generator), "-21");
  EXPECT_EQ(generator.seed, -23763);
  EXPECT_EQ(ComputeMathematics("100", "", "15", generator), "-10");
  EXPECT_EQ(ComputeMathematics("100", "", "15", generator), "34");
  EXPECT_EQ(ComputeMathematics("100", "", "15", generator), "55");
  EXPECT_EQ(generator.seed, 25854);

  // A = 0: no result, but the generator still moves on.
  EXPECT_EQ(ComputeMathematics("0", "", "15", generator), kFails);
  EXPECT_NE(generator.seed, 25854);

  // State takes the low 32 bits; the result of 14 is the 32-bit value.
  EXPECT_EQ(ComputeMathematics("4294967297", "", "14", generator), "1");
  EXPECT_EQ(generator.seed, 1);
  EXPECT_EQ(ComputeMathematics("4294967296", "-1", "13", generator), "4294967295");
  EXPECT_EQ(generator.multiplier, 0);
  EXPECT_EQ(generator.increment, -1);

  // A failed conversion leaves the state alone.
  EXPECT_EQ(ComputeMathematics("x", "7", "13", generator), kFails);
  EXPECT_EQ(generator.increment, -1);
}

// RunMathematics expands each parameter first, so "$OP$" supplies code 0. A failed computation,
// such as division by zero or an undefined operand, still creates the result variable with an
// empty value.
TEST(Mathematics, CommandExpandsAndStoresEmptyOnFailure) {
  TVariableManager store;
  RandomGenerator generator;
  store.Set("X", "40");
  store.Set("OP", "0");
  RunMathematics("$X$", "2", "$OP$", "$SUM$", store, generator);
  EXPECT_EQ(store.Get("SUM"), "42");
  RunMathematics("$X$", "0", "3", "SUM", store, generator);
  EXPECT_TRUE(store.Exists("SUM"));
  EXPECT_EQ(store.Get("SUM"), "");
  RunMathematics("$UNDEFINED$", "1", "0", "NEW", store, generator);
  EXPECT_TRUE(store.Exists("NEW"));
  EXPECT_EQ(store.Get("NEW"), "");

  // Seeding without a result variable creates nothing.
  const std::size_t before = store.Count();
  RunMathematics("7", "", "14", "", store, generator);
  EXPECT_EQ(store.Count(), before);
  EXPECT_EQ(generator.seed, 7);

  // The script overload reads A, B, the code and the result name as the first command's four
  // parameters.
  const CompiledScript script = testing::BuildScript({{"Mathematics", {"6", "7", "2", "PRODUCT"}}});
  RunMathematics(script, 0, store, generator);
  EXPECT_EQ(store.Get("PRODUCT"), "42");
}

}  // namespace
}  // namespace vantrel::script
