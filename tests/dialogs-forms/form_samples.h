/*
 * Builds the shared fixtures for the stream and text tests: FormValue, FormProperty and FormObject
 * trees. Small constructors set a kind and one payload field: integer, text or bytes. Byte helpers
 * lay numbers out least significant byte first, so float, currency and date payloads are given as
 * the raw bytes the stream holds. EveryValueProperties gathers one property per value kind and
 * awkward form. EveryValueForm hangs those properties on a root that has a plain child and a
 * prefixed child, which holds an unnamed grandchild. Each call builds new values, so a test can
 * change its copy without affecting other tests.
 */
#pragma once
// Definition trees shared by the stream and text tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vantrel/dialogs/form_object.h"

namespace vantrel::dialogs::test {

using Kind = FormValue::Kind;

// Sets only kind and integer and checks no range, so tests can build values the writer must
// refuse, such as Int(kInt8, 128).
inline FormValue Int(Kind kind, std::int64_t value) {
  FormValue v;
  v.kind = kind;
  v.integer = value;
  return v;
}

// Text is kept as the given bytes for every kind; wide kinds are given here in UTF-8, as the Wide
// entries below show.
inline FormValue Text(Kind kind, std::string text) {
  FormValue v;
  v.kind = kind;
  v.text = std::move(text);
  return v;
}

// The payload size is not checked against the kind, which lets a test build Raw(kDouble, {1, 2,
// 3}) for the writer to reject.
inline FormValue Raw(Kind kind, std::vector<std::uint8_t> bytes) {
  FormValue v;
  v.kind = kind;
  v.bytes = std::move(bytes);
  return v;
}

// Used both for kinds with no payload (true, false, nil, null) and for lists, sets and
// collections, whose contents are filled in afterwards.
inline FormValue Bare(Kind kind) {
  FormValue v;
  v.kind = kind;
  return v;
}

// Takes the low size bytes of value by shifting 8 * i, so LittleEndian(300, 2) gives {0x2C, 0x01}
// and higher bytes are dropped; callers pass 4 or 8, and a size above 8 would shift a 64-bit value
// by 64 or more, which C++ leaves undefined.
inline std::vector<std::uint8_t> LittleEndian(std::uint64_t value, std::size_t size) {
  std::vector<std::uint8_t> out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return out;
}

// memcpy takes the bit pattern without numeric conversion, and LittleEndian fixes the byte order
// whatever the host's, so DoubleBytes(1.0) ends in 0xF0, 0x3F.
inline std::vector<std::uint8_t> DoubleBytes(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  return LittleEndian(bits, 8);
}

// Same as DoubleBytes for a 4-byte float.
inline std::vector<std::uint8_t> SingleBytes(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return LittleEndian(bits, 4);
}

// 80-bit extended: 64-bit significand, then sign and exponent.
inline std::vector<std::uint8_t> ExtendedBytes(std::uint64_t mantissa, std::uint16_t signExponent) {
  // Ten bytes in all: for example, significand 0x8CCCCCCCCCCCCCCD with 0x3FFF gives CD CC CC CC CC
  // CC CC 8C FF 3F, the order the text form prints inside Extended({...}).
  std::vector<std::uint8_t> out = LittleEndian(mantissa, 8);
  out.push_back(static_cast<std::uint8_t>(signExponent));
  out.push_back(static_cast<std::uint8_t>(signExponent >> 8));
  return out;
}

// One property per case: every value type of the stream, in the awkward forms too (an integer
// wider than its value needs, a short long string, a wide string of Latin characters only, floats
// no decimal gives back exactly, names that are not identifiers).
inline std::vector<FormProperty> EveryValueProperties() {
  // The list mixes two strings, one of them empty, with an Int8, so lists need not hold a single
  // kind.
  FormValue list = Bare(Kind::kList);
  list.list = {Text(Kind::kString, "first line"), Text(Kind::kString, ""), Int(Kind::kInt8, 3)};
  FormValue nested = Bare(Kind::kList);
  // Holds a copy of list, an empty list and a bare True, giving two levels of list nesting.
  nested.list = {list, Bare(Kind::kList), Bare(Kind::kTrue)};
  FormValue set = Bare(Kind::kSet);
  // "odd element" is not an identifier, so the text form must quote it.
  set.set = {"fsBold", "fsItalic", "odd element"};
  FormValue collection = Bare(Kind::kCollection);
  // The three items cover no order value, an Int32 order, and an Int8 order of -1 with no
  // properties.
  FormCollectionItem plain;
  plain.properties = {{"Caption", Text(Kind::kString, "Name")}, {"Width", Int(Kind::kInt16, 200)}};
  FormCollectionItem ordered;
  ordered.hasOrder = true;
  ordered.order = Int(Kind::kInt32, 2);
  ordered.properties = {{"Items.Strings", list}};
  FormCollectionItem empty;
  empty.hasOrder = true;
  empty.order = Int(Kind::kInt8, -1);
  collection.items = {plain, ordered, empty};

  // 300 characters pass the 255 limit of a short string, and the tail adds quotes and CR LF for
  // the text form to escape.
  std::string longText(300, 'x');
  longText += "'end'\r\n";
  // Bytes 0 to 255 in order, NUL included; HighBytes below takes the upper half, 128 to 255.
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);

  // The order of entries is the order written and compared byte for byte by the round-trip tests;
  // the Int32 minimum is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
  return {
      {"Int8", Int(Kind::kInt8, -128)},
      {"Int16", Int(Kind::kInt16, 32767)},
      {"Int32", Int(Kind::kInt32, -2147483647 - 1)},
      {"Int64", Int(Kind::kInt64, 5000000000)},
      {"WideInt16", Int(Kind::kInt16, 5)},
      {"WideInt32", Int(Kind::kInt32, 300)},
      {"WideInt64", Int(Kind::kInt64, -1)},
      {"Extended", Raw(Kind::kExtended, ExtendedBytes(0xC000000000000000, 0x3FFF))},           // 1.5
      {"ExtendedPrecise", Raw(Kind::kExtended, ExtendedBytes(0x8CCCCCCCCCCCCCCD, 0x3FFF))},    // 1.1, 64 bits
      {"ExtendedInfinity", Raw(Kind::kExtended, ExtendedBytes(0x8000000000000000, 0xFFFF))},
      {"ExtendedUnnormal", Raw(Kind::kExtended, ExtendedBytes(0x4000000000000000, 0x3FFF))},
      {"Single", Raw(Kind::kSingle, SingleBytes(0.1f))},
      {"SingleNaN", Raw(Kind::kSingle, {0x01, 0x00, 0xC0, 0x7F})},
      {"Currency", Raw(Kind::kCurrency, LittleEndian(static_cast<std::uint64_t>(-123456789), 8))},
      {"CurrencyMin", Raw(Kind::kCurrency, LittleEndian(0x8000000000000000, 8))},
      {"Date", Raw(Kind::kDate, DoubleBytes(45000.25))},
      {"Double", Raw(Kind::kDouble, DoubleBytes(0.1))},
      {"DoubleNegativeZero", Raw(Kind::kDouble, DoubleBytes(-0.0))},
      {"DoubleWhole", Raw(Kind::kDouble, DoubleBytes(1e300))},
      {"Caption", Text(Kind::kString, "It's a \"test\"\r\n\tend")},
      {"HighBytes", Text(Kind::kString, everyByte.substr(128, 128))},
      {"EmptyString", Text(Kind::kString, "")},
      {"LongString", Text(Kind::kLString, longText)},
      {"ShortLongString", Text(Kind::kLString, "short")},
      {"EveryByte", Text(Kind::kLString, everyByte)},
      {"Wide", Text(Kind::kWString, "\xD0\x9F\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80")},  // Cyrillic and an emoji
      {"WideLatin", Text(Kind::kWString, "caf\xC3\xA9")},
      {"WideLoneSurrogate", Text(Kind::kWString, "a\xED\xA0\x80z")},
      {"Utf8", Text(Kind::kUtf8String, "caf\xC3\xA9")},
      {"Utf8Invalid", Text(Kind::kUtf8String, "\xFF\xFE")},
      {"Color", Text(Kind::kIdent, "clBtnFace")},
      {"OnClick", Text(Kind::kIdent, "Button1Click")},
      {"IdentKeyword", Text(Kind::kIdent, "True")},
      {"IdentOdd", Text(Kind::kIdent, "two words")},
      {"IdentEmpty", Text(Kind::kIdent, "")},
      {"IdentCastName", Text(Kind::kIdent, "Int32")},
      {"Enabled", Bare(Kind::kFalse)},
      {"Visible", Bare(Kind::kTrue)},
      {"PopupMenu", Bare(Kind::kNil)},
      {"Picture.Data", Raw(Kind::kBinary, std::vector<std::uint8_t>(70, 0xAB))},
      {"EmptyData", Raw(Kind::kBinary, {})},
      {"Font.Style", set},
      {"EmptySet", Bare(Kind::kSet)},
      {"Lines.Strings", list},
      {"Nested", nested},
      {"Columns", collection},
      {"EmptyCollection", Bare(Kind::kCollection)},
      {"end", Int(Kind::kInt8, 1)},
      {"odd name", Int(Kind::kInt8, 2)},
  };
}

// The children hold most cases of object prefixes: a plain child, and an inherited child with a
// child position that holds an inline grandchild with an empty name.
inline FormObject EveryValueForm() {
  FormObject root;
  root.className = "TPoolTemplate";
  root.name = "WelcomePage";
  root.properties = EveryValueProperties();
  FormObject button;
  button.className = "TButton";
  button.name = "Next";
  button.properties = {{"Caption", Text(Kind::kString, "&Next >")}, {"Tag", Int(Kind::kInt8, 1)}};
  FormObject inherited;
  inherited.className = "TPanel";
  inherited.name = "Base";
  // In the text tests 'inherited' reads as 0x01, 'inline' as 0x04, and a [n] position adds 0x02,
  // so this is an inherited object whose childPosition is stored.
  inherited.flags = 0x01 | 0x02;
  inherited.hasPrefix = true;
  inherited.childPosition = 1000;
  FormObject inlined;
  inlined.className = "TLabel";
  // An empty name is written in text as "inherited inline TLabel", with no name and colon.
  inlined.name = "";
  inlined.flags = 0x04 | 0x01;
  inlined.hasPrefix = true;
  // Must come before the next line: root.children takes copies, so giving inherited its grandchild
  // afterwards would leave root's copy without it.
  inherited.children = {inlined};
  root.children = {button, inherited};
  return root;
}

}  // namespace vantrel::dialogs::test
