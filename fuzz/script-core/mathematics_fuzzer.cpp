// libFuzzer target over the Mathematics command. Input lines: operand A, operand B, operation code,
// then more codes applied to the same operands (the generator state carries over). Checks beyond
// "no crash": arithmetic agrees with 128-bit arithmetic, giving no result exactly when the true
// result leaves 64 bits or the divisor is 0; a result is always decimal text except for code 12.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "vantrel/script/mathematics.h"

namespace {

using namespace vantrel::script;
using fuzzing::Require;

std::optional<std::int64_t> Fits64(__int128 value) {
  if (value < std::numeric_limits<std::int64_t>::min() || value > std::numeric_limits<std::int64_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(value);
}

// The expected result of the arithmetic codes 0 to 4, computed wide; nullopt for a failure.
std::optional<std::int64_t> Expected(int code, std::int64_t a, std::int64_t b) {
  const __int128 wa = a;
  const __int128 wb = b;
  switch (code) {
    case 0: return Fits64(wa + wb);
    case 1: return Fits64(wa - wb);
    case 2: return Fits64(wa * wb);
    case 3: return b == 0 ? std::nullopt : Fits64(wa / wb);
    default: return b == 0 ? std::nullopt : Fits64(wa % wb);
  }
}

bool IsDecimal(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto parts = fuzzing::SplitLines(input, 8);
  RandomGenerator generator;
  for (std::size_t i = 2; i < parts.size(); ++i) {
    const auto result = ComputeMathematics(parts[0], parts[1], parts[i], generator);
    const auto code = ParseInt64(parts[i]);
    if (result && code != 12) Require(IsDecimal(*result));
    const auto a = ParseInt64(parts[0]);
    const auto b = ParseInt64(parts[1]);
    if (code && *code >= 0 && *code <= 4 && a && b) {
      const auto expected = Expected(static_cast<int>(*code), *a, *b);
      Require(result.has_value() == expected.has_value());
      if (result) Require(*result == std::to_string(*expected));
    }
  }
  TVariableManager store;
  store.Set("A", parts[0]);
  RunMathematics("$A$", parts[1], parts[2], "RESULT", store, generator);
  Require(store.Exists("RESULT"));
  return 0;
}
