#pragma once
// Property values in their text form, as definitions store them and rules assign them: booleans,
// integers, colours, enumeration identifiers and font style sets. Toolkits convert with these so
// that every control reads "True", "clBtnFace" or "taCenter" the same way.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel::dialogs {

// "True" / "False" in any case; nothing else.
std::optional<bool> ParseBool(std::string_view text);
std::string_view BoolText(bool value);

// Decimal with an optional sign, or hexadecimal after "$" or "0x" (also after a sign); blanks
// around the number are allowed. nullopt for anything else or a value out of range.
std::optional<std::int64_t> ParseInteger(std::string_view text);
// As ParseInteger for 32-bit properties: decimal must fit, hexadecimal may use all 32 bits
// ("$FFFFFFFF" is -1).
std::optional<std::int32_t> ParseInt32(std::string_view text);

// Colours: a COLORREF (0x00BBGGRR), a system colour as 0x80000000 | COLOR_* index, or one of the
// two markers below. Accepts the cl* names ignoring case and numbers as ParseInt32 reads them;
// any number with the top bit set is a system colour and comes back in the one encoding above.
inline constexpr std::uint32_t kSystemColorFlag = 0x80000000u;
inline constexpr std::uint32_t kColorNone = 0x1FFFFFFFu;     // clNone: nothing is painted
inline constexpr std::uint32_t kColorDefault = 0x20000000u;  // clDefault: the control's own default
std::optional<std::uint32_t> ParseColor(std::string_view text);
// The cl* name when the colour has one, else "$" and eight hexadecimal digits.
std::string ColorText(std::uint32_t color);
constexpr bool IsSystemColor(std::uint32_t color) { return (color & kSystemColorFlag) != 0; }
// The COLOR_* index to give GetSysColor; meaningful only for a system colour.
constexpr int SystemColorIndex(std::uint32_t color) { return static_cast<int>(color & 0xFFu); }

// An enumeration type: identifiers in ordinal order.
struct EnumType {
  std::string_view name;
  std::span<const std::string_view> identifiers;
};
// The enumeration of a class's property ("TComboBox", "Style"), looking at the class's ancestors
// among the definition classes too; nullptr when the property is not an enumeration known here.
// Property names of sub-objects are dotted ("Brush.Style", "Font.Pitch").
const EnumType* FindEnumType(std::string_view className, std::string_view propertyName);
// Ordinal of an identifier, ignoring case; nullopt when the type has no such identifier.
std::optional<int> ParseEnum(const EnumType& type, std::string_view text);
// Identifier of an ordinal; empty when out of range.
std::string_view EnumText(const EnumType& type, int ordinal);

// Font.Style: "[fsBold,fsItalic]" (blanks allowed, any case, "[]" for none) as a mask with bit
// n for the n-th of fsBold, fsItalic, fsUnderline, fsStrikeOut.
enum FontStyleBits : std::uint8_t {
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
  kFontStrikeOut = 8,
};
std::optional<std::uint8_t> ParseFontStyles(std::string_view text);
std::string FontStylesText(std::uint8_t styles);

}  // namespace vantrel::dialogs
