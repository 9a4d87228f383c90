/*
 * Shared helpers for the form text syntax: identifier and keyword tests, the table that maps cast
 * names to value kinds, integer sizing, and conversion between float payload bytes and decimal
 * text. FloatDecimal turns stored bytes into the shortest decimal, then keeps it only if
 * FloatBytes encodes it back to identical bytes. FloatBytes is also the encoder for number tokens.
 * Every payload is little-endian, extended values pass through double, and currency is handled as
 * a scaled integer unless an exponent forces a double.
 */
#include "form_text_syntax.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::detail {

namespace {

using Kind = FormValue::Kind;

// CastKind searches this table by name in any case and CastName searches it by kind; kinds with no
// entry, such as kString, have no cast name.
constexpr std::array<std::pair<std::string_view, Kind>, 13> kCasts{{
    {"Int8", Kind::kInt8},
    {"Int16", Kind::kInt16},
    {"Int32", Kind::kInt32},
    {"Int64", Kind::kInt64},
    {"Extended", Kind::kExtended},
    {"Single", Kind::kSingle},
    {"Currency", Kind::kCurrency},
    {"Date", Kind::kDate},
    {"Double", Kind::kDouble},
    {"LString", Kind::kLString},
    {"WString", Kind::kWString},
    {"Utf8String", Kind::kUtf8String},
    {"Ident", Kind::kIdent},
}};

bool IsLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Byte 0 is least significant; the caller must supply at least size bytes.
std::uint64_t LoadLe(const std::vector<std::uint8_t>& bytes, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return value;
}

// The inverse of LoadLe: stores the low size bytes of value, least significant first.
std::vector<std::uint8_t> StoreLe(std::uint64_t value, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

// The 10-byte extended format: 64-bit significand with an explicit integer bit, then sign and a
// 15-bit exponent. Converted through double by bits, so the result does not depend on what the
// compiler's long double is.
std::optional<double> ExtendedToDouble(const std::vector<std::uint8_t>& bytes) {
  // Bytes 0 to 7 are the significand, and bytes 8 and 9 hold the sign bit and the exponent.
  const std::uint64_t mantissa = LoadLe(bytes, 8);
  const unsigned top = bytes[8] | (bytes[9] << 8);
  const std::uint64_t sign = static_cast<std::uint64_t>(top >> 15) << 63;
  const int exponent = static_cast<int>(top & 0x7FFF);
  // Zero keeps its sign, so -0.0 survives the conversion.
  if (exponent == 0 && mantissa == 0) return std::bit_cast<double>(sign);
  // Denormals, infinities, NaNs and values without the explicit integer bit have no exact double
  // and are refused.
  if (exponent == 0 || exponent == 0x7FFF || (mantissa >> 63) == 0) return std::nullopt;
  const int unbiased = exponent - 16383;
  // The exponent must fit a normal double, and the 11 low significand bits must be zero to avoid
  // rounding. For example, 1.0 has exponent 16383 and significand 0x8000000000000000, which gives
  // double exponent 1023 and fraction 0.
  if (unbiased < -1022 || unbiased > 1023 || (mantissa & 0x7FF) != 0) return std::nullopt;
  const std::uint64_t fraction = (mantissa >> 11) & ((std::uint64_t{1} << 52) - 1);
  return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(unbiased + 1023) << 52) | fraction);
}

// Sets the explicit integer bit and moves the 52-bit fraction into the top of the significand,
// rebiasing the exponent from 1023 to 16383.
std::vector<std::uint8_t> DoubleToExtended(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  unsigned top = static_cast<unsigned>(bits >> 63) << 15;
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = 0;
  if (exponent != 0 || fraction != 0) {
    int unbiased = exponent - 1023;
    // A subnormal double is shifted until the hidden bit appears, lowering the exponent each time;
    // the smallest one, with fraction 1, ends at -1074, which extended can still represent.
    if (exponent == 0) {  // subnormal double: normalise
      unbiased = -1022;
      while ((fraction & (std::uint64_t{1} << 52)) == 0) {
        fraction <<= 1;
        --unbiased;
      }
      fraction &= (std::uint64_t{1} << 52) - 1;
    }
    mantissa = (std::uint64_t{1} << 63) | (fraction << 11);
    top |= static_cast<unsigned>(unbiased + 16383);
  }
  std::vector<std::uint8_t> bytes = StoreLe(mantissa, 8);
  bytes.push_back(static_cast<std::uint8_t>(top));
  bytes.push_back(static_cast<std::uint8_t>(top >> 8));
  return bytes;
}

template <typename Float>
std::optional<std::string> ShortestDecimal(Float value) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (result.ec != std::errc()) return std::nullopt;
  std::string text(buffer, result.ptr);
  // A float must not read back as an integer.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

template <typename Float>
std::optional<Float> ParseFloat(std::string_view number) {
  // from_chars accepts neither a leading + nor a result out of range; the whole text must be
  // consumed, and the value must be finite.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  Float value{};
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec != std::errc() || result.ptr != number.data() + number.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Currency is a 64-bit integer of ten-thousandths; its decimal is exact.
std::string CurrencyDecimal(std::int64_t raw) {
  // The magnitude comes from unsigned negation, so the most negative raw value works too.
  const bool negative = raw < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
  // The fraction is padded to four digits, then trailing zeros are trimmed down to one digit; for
  // example, raw 10500 gives 1.05, and -50000 gives -5.0.
  std::string fraction = std::to_string(magnitude % 10000);
  fraction.insert(0, 4 - fraction.size(), '0');
  while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 10000);
  text += '.';
  text += fraction;
  return text;
}

// Reads a decimal into ten-thousandths without floating point when it can; digits after the fourth
// decimal are cut, not rounded, so 1.23456 gives 12345.
std::optional<std::int64_t> ParseCurrency(std::string_view number) {
  bool negative = false;
  if (!number.empty() && (number.front() == '-' || number.front() == '+')) {
    negative = number.front() == '-';
    number.remove_prefix(1);
  }
  std::uint64_t magnitude = 0;
  int fractionDigits = -1;
  bool anyDigit = false;
  for (char c : number) {
    if (c == '.' && fractionDigits < 0) {
      fractionDigits = 0;
      continue;
    }
    if (!IsDigit(c)) {
      // An exponent: go through a double and round to the nearest ten-thousandth.
      const auto value = ParseFloat<double>(number);
      if (!value) return std::nullopt;
      const double scaled = std::nearbyint(*value * 10000.0) * (negative ? -1.0 : 1.0);
      // 2^63 itself is out of range, and the negated comparison also refuses NaN.
      if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) return std::nullopt;
      return static_cast<std::int64_t>(scaled);
    }
    anyDigit = true;
    if (fractionDigits >= 4) continue;  // beyond the precision: cut
    // Stops before magnitude * 10 + 9 could wrap around.
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return std::nullopt;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    if (fractionDigits >= 0) ++fractionDigits;
  }
  if (!anyDigit) return std::nullopt;
  // Scales the value up to four decimal places; for example, 1.5 is read as 15, then multiplied by
  // 1000 to give 15000.
  for (int i = fractionDigits < 0 ? 0 : fractionDigits; i < 4; ++i) {
    if (magnitude > std::numeric_limits<std::uint64_t>::max() / 10) return std::nullopt;
    magnitude *= 10;
  }
  // A negative value may reach 2^63, which is the most negative int64.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (magnitude > limit) return std::nullopt;
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

}  // namespace

bool IsFormIdentifier(std::string_view text) noexcept {
  // A form identifier starts with a letter or underscore, does not end with a dot, and has no two
  // dots in a row; for example, A.B1 passes and A..B fails.
  if (text.empty() || !IsLetter(text.front()) || text.back() == '.') return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (text[i - 1] == '.') return false;
    } else if (!IsLetter(c) && !IsDigit(c)) {
      return false;
    }
  }
  return true;
}

bool IsFormKeyword(std::string_view word) noexcept {
  // These five words are compared in any case.
  for (std::string_view keyword : {"object", "inherited", "inline", "item", "end"}) {
    if (script::IEquals(word, keyword)) return true;
  }
  return false;
}

bool IsValueKeyword(std::string_view word) noexcept {
  return script::IEquals(word, "True") || script::IEquals(word, "False") || script::IEquals(word, "nil");
}

std::optional<Kind> CastKind(std::string_view word) noexcept {
  for (const auto& [name, kind] : kCasts) {
    if (script::IEquals(name, word)) return kind;
  }
  return std::nullopt;
}

std::string_view CastName(Kind kind) noexcept {
  for (const auto& [name, castKind] : kCasts) {
    if (castKind == kind) return name;
  }
  return {};
}

// The kind sizes follow the signed range of 8, 16 and 32 bits, and kInt64 covers the rest.
Kind SmallestIntegerKind(std::int64_t value) noexcept {
  if (value >= -128 && value <= 127) return Kind::kInt8;
  if (value >= -32768 && value <= 32767) return Kind::kInt16;
  if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
    return Kind::kInt32;
  }
  return Kind::kInt64;
}

// Zero means the kind is not a float, and callers use it as that test.
std::size_t FloatSize(Kind kind) noexcept {
  switch (kind) {
    case Kind::kExtended:
      return 10;
    case Kind::kSingle:
      return 4;
    case Kind::kCurrency:
    case Kind::kDate:
    case Kind::kDouble:
      return 8;
    default:
      return 0;
  }
}

std::optional<std::string> FloatDecimal(Kind kind, const std::vector<std::uint8_t>& bytes) {
  // The byte count must match the kind exactly, otherwise there is no decimal.
  if (FloatSize(kind) == 0 || bytes.size() != FloatSize(kind)) return std::nullopt;
  std::optional<std::string> text;
  switch (kind) {
    case Kind::kCurrency:
      // Currency text comes out exact and needs no round-trip check.
      return CurrencyDecimal(static_cast<std::int64_t>(LoadLe(bytes, 8)));
    case Kind::kSingle:
      text = ShortestDecimal(std::bit_cast<float>(static_cast<std::uint32_t>(LoadLe(bytes, 4))));
      break;
    case Kind::kExtended:
      // An extended value with no exact double gets no text.
      if (const auto value = ExtendedToDouble(bytes)) text = ShortestDecimal(*value);
      break;
    default:
      text = ShortestDecimal(std::bit_cast<double>(LoadLe(bytes, 8)));
      break;
  }
  // Only a decimal that gives back these very bytes will do (a NaN or an odd encoding has none).
  if (text && FloatBytes(kind, *text) != bytes) return std::nullopt;
  return text;
}

// Date uses the same 8-byte double encoding as Double. Extended goes through double, so only
// doubles' precision reaches it.
std::optional<std::vector<std::uint8_t>> FloatBytes(Kind kind, std::string_view number) {
  switch (kind) {
    case Kind::kCurrency:
      if (const auto raw = ParseCurrency(number)) return StoreLe(static_cast<std::uint64_t>(*raw), 8);
      return std::nullopt;
    case Kind::kSingle:
      if (const auto value = ParseFloat<float>(number)) return StoreLe(std::bit_cast<std::uint32_t>(*value), 4);
      return std::nullopt;
    case Kind::kExtended:
      if (const auto value = ParseFloat<double>(number)) return DoubleToExtended(*value);
      return std::nullopt;
    case Kind::kDate:
    case Kind::kDouble:
      if (const auto value = ParseFloat<double>(number)) return StoreLe(std::bit_cast<std::uint64_t>(*value), 8);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace vantrel::dialogs::detail
