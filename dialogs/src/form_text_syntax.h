#pragma once
// What the text form's writer and parser must agree on: which words are names, the keywords, the
// kind casts that keep a value's stream type where the plain text would read back as another, and
// the exact text of float values.
//
// The plain forms are those form designers write: an integer reads back in the smallest width, a
// string of 8-bit characters as a short string (a long string past 255 bytes), a string with a
// character past 255 as a wide string, a number with a point or exponent as an extended float,
// with a suffix s, c or d as a single, currency or date. A value the plain form would read back
// differently is written as Cast(plain form), for example Int32(5), LString('short'),
// WString('abc'), Utf8String('abc'), Ident('two words'), Double(0.1). Casts are written only in
// that case, so a designer's file and its rewrite differ only where the designer's own text would
// lose something.
//
// Floats are stored as their bytes. A float is written as the shortest decimal that parses back to
// exactly the same bytes; where no decimal does (infinities, NaNs and their payloads, an extended
// value with more precision than a double, unnormal extended encodings) the cast holds the raw
// little-endian bytes in hex instead: Extended({0000000000000080FF7F}).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/dialogs/form_object.h"

namespace vantrel::dialogs::detail {

// ASCII letter or underscore, then letters, digits, underscores and single inner dots.
bool IsFormIdentifier(std::string_view text) noexcept;
// object, inherited, inline, item, end: never bare property, object or class names.
bool IsFormKeyword(std::string_view word) noexcept;
// True, False, nil: never bare identifier values.
bool IsValueKeyword(std::string_view word) noexcept;

// The cast names and their kinds; nullopt for any other word.
std::optional<FormValue::Kind> CastKind(std::string_view word) noexcept;
std::string_view CastName(FormValue::Kind kind) noexcept;

// The smallest integer kind that holds the value.
FormValue::Kind SmallestIntegerKind(std::int64_t value) noexcept;

// Byte size of a float kind (0 for others).
std::size_t FloatSize(FormValue::Kind kind) noexcept;
// The exact decimal of a float's bytes (without suffix), nullopt when none reads back the same.
std::optional<std::string> FloatDecimal(FormValue::Kind kind, const std::vector<std::uint8_t>& bytes);
// The bytes of a decimal number for a float kind; nullopt when it is out of the kind's range or
// not a number.
std::optional<std::vector<std::uint8_t>> FloatBytes(FormValue::Kind kind, std::string_view number);

}  // namespace vantrel::dialogs::detail
