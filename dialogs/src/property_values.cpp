/*
 * Converts dialog property values between text and typed form: booleans, integers, colours,
 * enumeration identifiers and font style sets. Integers go through ParseNumber, which handles
 * blanks, sign, a $ or 0x hexadecimal prefix and 64-bit overflow. ToSigned then fits the magnitude
 * to the target width. Colour names and enumeration types come from constant tables searched in
 * order, so the first match wins and row order matters. All name comparisons ignore ASCII case. A
 * failed parse yields nullopt rather than a default.
 */
#include "vantrel/dialogs/property_values.h"

#include <array>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <utility>

#include "vantrel/dialogs/component.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs {

namespace {

// Only spaces and tabs are removed. Other whitespace stays and makes a number fail to parse.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A digit is accepted only when it is below the base. For example, 'a' is 10, which is rejected in
// base 10 and accepted in base 16.
int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// This holds the sign and the base separately from the unsigned magnitude, so ToSigned can apply
// different limits to decimal and hexadecimal text.
struct ParsedNumber {
  bool negative = false;
  bool hex = false;
  std::uint64_t magnitude = 0;
};

// The sign must come before the prefix: "-$FF" parses and "$-FF" does not. Text that is empty
// after the sign and prefix fails, as with "", "-" or "0x".
std::optional<ParsedNumber> ParseNumber(std::string_view text) {
  text = TrimBlanks(text);
  ParsedNumber number;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    number.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.starts_with('$')) {
    number.hex = true;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    number.hex = true;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  const int base = number.hex ? 16 : 10;
  for (char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    // This rejects a digit that would push magnitude * base + digit past the largest 64-bit
    // unsigned value, before the multiplication can wrap.
    if (number.magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / base) return std::nullopt;
    number.magnitude = number.magnitude * base + digit;
  }
  return number;
}

// Signed value of a magnitude that fits in bits: decimal within the signed range, hexadecimal
// anywhere in the unsigned range (read back as two's complement).
template <typename T>
std::optional<T> ToSigned(const ParsedNumber& number) {
  using Unsigned = std::make_unsigned_t<T>;
  // Hexadecimal may use every bit pattern of the width, so for 32 bits "$FFFFFFFF" is accepted.
  // Decimal allows one more below zero than above: "-2147483648" fits in 32 bits, while
  // "2147483648" does not.
  const std::uint64_t limit =
      number.hex ? std::numeric_limits<Unsigned>::max()
                 : static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + (number.negative ? 1 : 0);
  if (number.magnitude > limit) return std::nullopt;
  Unsigned bits = static_cast<Unsigned>(number.magnitude);
  // The negation is done in unsigned arithmetic, which wraps. For example, "-$1" for 32 bits
  // becomes 0xFFFFFFFF and is read back as -1.
  if (number.negative) bits = static_cast<Unsigned>(Unsigned{0} - bits);
  return static_cast<T>(bits);
}

struct NamedColor {
  std::string_view name;
  std::uint32_t value;
};

// A system colour is its index with kSystemColorFlag set.
constexpr std::uint32_t System(std::uint32_t index) { return kSystemColorFlag | index; }

// Names that share a value come first in the order ColorText should prefer.
constexpr std::array<NamedColor, 54> kColors{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", kColorNone},
    {"clDefault", kColorDefault},
    {"clScrollBar", System(0)},
    {"clBackground", System(1)},
    {"clActiveCaption", System(2)},
    {"clInactiveCaption", System(3)},
    {"clMenu", System(4)},
    {"clWindow", System(5)},
    {"clWindowFrame", System(6)},
    {"clMenuText", System(7)},
    {"clWindowText", System(8)},
    {"clCaptionText", System(9)},
    {"clActiveBorder", System(10)},
    {"clInactiveBorder", System(11)},
    {"clAppWorkSpace", System(12)},
    {"clHighlight", System(13)},
    {"clHighlightText", System(14)},
    {"clBtnFace", System(15)},
    {"clBtnShadow", System(16)},
    {"clGrayText", System(17)},
    {"clBtnText", System(18)},
    {"clInactiveCaptionText", System(19)},
    {"clBtnHighlight", System(20)},
    {"cl3DDkShadow", System(21)},
    {"cl3DLight", System(22)},
    {"clInfoText", System(23)},
    {"clInfoBk", System(24)},
    {"clHotLight", System(26)},
    {"clGradientActiveCaption", System(27)},
    {"clGradientInactiveCaption", System(28)},
    {"clMenuHighlight", System(29)},
    {"clMenuBar", System(30)},
}};

// Enumeration types of the properties the definition classes publish.
constexpr std::string_view kAlignment[] = {"taLeftJustify", "taRightJustify", "taCenter"};
// In each list, an identifier's position is its ordinal: ParseEnum returns it and EnumText takes
// it. Inserting a name therefore shifts the ordinal of every name after it.
constexpr std::string_view kAlign[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
constexpr std::string_view kBorderStyle[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                             "bsDialog", "bsToolWindow", "bsSizeToolWin"};
constexpr std::string_view kStaticBorderStyle[] = {"sbsNone", "sbsSingle", "sbsSunken"};
constexpr std::string_view kBevelCut[] = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
constexpr std::string_view kBevelShape[] = {"bsBox",      "bsFrame",     "bsTopLine", "bsBottomLine",
                                            "bsLeftLine", "bsRightLine", "bsSpacer"};
constexpr std::string_view kBevelStyle[] = {"bsLowered", "bsRaised"};
constexpr std::string_view kComboStyle[] = {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                                            "csOwnerDrawVariable"};
constexpr std::string_view kListStyle[] = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual",
                                           "lbVirtualOwnerDraw"};
constexpr std::string_view kScrollStyle[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
constexpr std::string_view kShapeType[] = {"stRectangle",   "stSquare",  "stRoundRect",
                                           "stRoundSquare", "stEllipse", "stCircle"};
constexpr std::string_view kBitBtnKind[] = {"bkCustom", "bkOK",    "bkCancel", "bkHelp",   "bkYes", "bkNo",
                                            "bkClose",  "bkAbort", "bkRetry",  "bkIgnore", "bkAll"};
constexpr std::string_view kGaugeKind[] = {"gkText", "gkHorizontalBar", "gkVerticalBar", "gkPie", "gkNeedle"};
constexpr std::string_view kButtonLayout[] = {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"};
constexpr std::string_view kTextLayout[] = {"tlTop", "tlCenter", "tlBottom"};
constexpr std::string_view kEditCharCase[] = {"ecNormal", "ecUpperCase", "ecLowerCase"};
constexpr std::string_view kCheckBoxState[] = {"cbUnchecked", "cbChecked", "cbGrayed"};
constexpr std::string_view kTabPosition[] = {"tpTop", "tpBottom", "tpLeft", "tpRight"};
constexpr std::string_view kTabStyle[] = {"tsTabs", "tsButtons", "tsFlatButtons"};
constexpr std::string_view kProgressOrientation[] = {"pbHorizontal", "pbVertical"};
constexpr std::string_view kTrackOrientation[] = {"trHorizontal", "trVertical"};
constexpr std::string_view kTickStyle[] = {"tsNone", "tsAuto", "tsManual"};
constexpr std::string_view kTickMark[] = {"tmBottomRight", "tmTopLeft", "tmBoth"};
constexpr std::string_view kUpDownOrientation[] = {"udHorizontal", "udVertical"};
constexpr std::string_view kUpDownAlignButton[] = {"udLeft", "udRight"};
constexpr std::string_view kBrushStyle[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                            "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
constexpr std::string_view kPenStyle[] = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                          "psDashDotDot", "psClear", "psInsideFrame"};
constexpr std::string_view kFontPitch[] = {"fpDefault", "fpVariable", "fpFixed"};
constexpr std::string_view kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Each type pairs its type name with its identifier list. Some identifiers, such as bsNone, appear
// in more than one type, so a text is parsed only against the type chosen for its property.
constexpr EnumType kAlignmentType{"TAlignment", kAlignment};
constexpr EnumType kAlignType{"TAlign", kAlign};
constexpr EnumType kBorderStyleType{"TFormBorderStyle", kBorderStyle};
constexpr EnumType kStaticBorderStyleType{"TStaticBorderStyle", kStaticBorderStyle};
constexpr EnumType kBevelCutType{"TBevelCut", kBevelCut};
constexpr EnumType kBevelShapeType{"TBevelShape", kBevelShape};
constexpr EnumType kBevelStyleType{"TBevelStyle", kBevelStyle};
constexpr EnumType kComboStyleType{"TComboBoxStyle", kComboStyle};
constexpr EnumType kListStyleType{"TListBoxStyle", kListStyle};
constexpr EnumType kScrollStyleType{"TScrollStyle", kScrollStyle};
constexpr EnumType kShapeTypeType{"TShapeType", kShapeType};
constexpr EnumType kBitBtnKindType{"TBitBtnKind", kBitBtnKind};
constexpr EnumType kGaugeKindType{"TGaugeKind", kGaugeKind};
constexpr EnumType kButtonLayoutType{"TButtonLayout", kButtonLayout};
constexpr EnumType kTextLayoutType{"TTextLayout", kTextLayout};
constexpr EnumType kEditCharCaseType{"TEditCharCase", kEditCharCase};
constexpr EnumType kCheckBoxStateType{"TCheckBoxState", kCheckBoxState};
constexpr EnumType kTabPositionType{"TTabPosition", kTabPosition};
constexpr EnumType kTabStyleType{"TTabStyle", kTabStyle};
constexpr EnumType kProgressOrientationType{"TProgressBarOrientation", kProgressOrientation};
constexpr EnumType kTrackOrientationType{"TTrackBarOrientation", kTrackOrientation};
constexpr EnumType kTickStyleType{"TTickStyle", kTickStyle};
constexpr EnumType kTickMarkType{"TTickMark", kTickMark};
constexpr EnumType kUpDownOrientationType{"TUDOrientation", kUpDownOrientation};
constexpr EnumType kUpDownAlignButtonType{"TUDAlignButton", kUpDownAlignButton};
constexpr EnumType kBrushStyleType{"TBrushStyle", kBrushStyle};
constexpr EnumType kPenStyleType{"TPenStyle", kPenStyle};
constexpr EnumType kFontPitchType{"TFontPitch", kFontPitch};

// A row links a property name, optionally limited to a class and its ancestors, to the enumeration
// type of its value.
struct EnumProperty {
  std::string_view className;  // empty: any class
  std::string_view propertyName;
  const EnumType* type;
};

// Class-specific rows come before the general row of the same property name.
// A form's Position is an enumeration too, but bars and up-downs publish an integer of that name;
// the dialog layer places the window itself, so it is left out.
constexpr std::array<EnumProperty, 32> kEnumProperties{{
    {"TStaticText", "BorderStyle", &kStaticBorderStyleType},
    {"", "BorderStyle", &kBorderStyleType},
    {"TBevel", "Shape", &kBevelShapeType},
    {"TShape", "Shape", &kShapeTypeType},
    {"TBevel", "Style", &kBevelStyleType},
    {"TComboBox", "Style", &kComboStyleType},
    {"TListBox", "Style", &kListStyleType},
    {"TCheckListBox", "Style", &kListStyleType},
    {"TPageControl", "Style", &kTabStyleType},
    {"TBitBtn", "Kind", &kBitBtnKindType},
    {"TGauge", "Kind", &kGaugeKindType},
    {"TLabel", "Layout", &kTextLayoutType},
    {"TGlowLabel", "Layout", &kTextLayoutType},
    {"TBitBtn", "Layout", &kButtonLayoutType},
    {"TSpeedButton", "Layout", &kButtonLayoutType},
    {"TProgressBar", "Orientation", &kProgressOrientationType},
    {"TTrackBar", "Orientation", &kTrackOrientationType},
    {"TUpDown", "Orientation", &kUpDownOrientationType},
    {"TUpDown", "AlignButton", &kUpDownAlignButtonType},
    {"", "Alignment", &kAlignmentType},
    {"", "Align", &kAlignType},
    {"", "BevelInner", &kBevelCutType},
    {"", "BevelOuter", &kBevelCutType},
    {"", "ScrollBars", &kScrollStyleType},
    {"", "CharCase", &kEditCharCaseType},
    {"", "State", &kCheckBoxStateType},
    {"", "TabPosition", &kTabPositionType},
    {"TTrackBar", "TickStyle", &kTickStyleType},
    {"TTrackBar", "TickMarks", &kTickMarkType},
    {"", "Brush.Style", &kBrushStyleType},
    {"", "Pen.Style", &kPenStyleType},
    {"", "Font.Pitch", &kFontPitchType},
}};

// An empty class in a row matches any class. Otherwise the class and each ancestor reported by
// ParentClassOf are compared, ignoring case, until the chain ends with an empty name.
bool ClassMatches(std::string_view wanted, std::string_view className) {
  if (wanted.empty()) return true;
  for (std::string_view current = className; !current.empty(); current = ParentClassOf(current)) {
    if (script::IEquals(current, wanted)) return true;
  }
  return false;
}

}  // namespace

// Only True and False are accepted, in any case. Nothing is trimmed, so " True" and "1" yield
// nullopt.
std::optional<bool> ParseBool(std::string_view text) {
  if (script::IEquals(text, "True")) return true;
  if (script::IEquals(text, "False")) return false;
  return std::nullopt;
}

std::string_view BoolText(bool value) { return value ? "True" : "False"; }

// For example, "42", " -7 ", "$FF" and "0x10" give 42, -7, 255 and 16. "12a" and "" give nullopt.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
  const std::optional<ParsedNumber> number = ParseNumber(text);
  if (!number) return std::nullopt;
  return ToSigned<std::int64_t>(*number);
}

// This works like ParseInteger but with 32-bit limits. For example, "$FFFFFFFF" gives -1 and
// "4294967295" gives nullopt.
std::optional<std::int32_t> ParseInt32(std::string_view text) {
  const std::optional<ParsedNumber> number = ParseNumber(text);
  if (!number) return std::nullopt;
  return ToSigned<std::int32_t>(*number);
}

// Names are tried first, ignoring case, and numbers after that. For example, "clRed" and
// "$000000FF" both give 0x0000FF. A negative number keeps its two's-complement bits.
std::optional<std::uint32_t> ParseColor(std::string_view text) {
  const std::string_view trimmed = TrimBlanks(text);
  for (const NamedColor& color : kColors) {
    if (script::IEquals(color.name, trimmed)) return color.value;
  }
  const std::optional<std::int32_t> number = ParseInt32(trimmed);
  if (!number) return std::nullopt;
  const auto color = static_cast<std::uint32_t>(*number);
  // Definitions written by newer designers mark system colours with the whole top byte.
  if (IsSystemColor(color)) return kSystemColorFlag | (color & 0xFFu);
  return color;
}

// The first name with the value wins, so 0xC0C0C0 is written as clSilver and not clLtGray. A value
// with no name becomes "$" followed by eight hex digits, for example "$00123456".
std::string ColorText(std::uint32_t color) {
  for (const NamedColor& named : kColors) {
    if (named.value == color) return std::string(named.name);
  }
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(color));
  return buffer;
}

// The first row whose property and class both match decides. This is why a TStaticText's
// BorderStyle gets TStaticBorderStyle before the general row is reached. Nullptr means the
// property is not an enumeration here.
const EnumType* FindEnumType(std::string_view className, std::string_view propertyName) {
  for (const EnumProperty& row : kEnumProperties) {
    if (script::IEquals(row.propertyName, propertyName) && ClassMatches(row.className, className)) return row.type;
  }
  return nullptr;
}

// Surrounding blanks are ignored and case does not matter. The result is the identifier's index in
// the type's list.
std::optional<int> ParseEnum(const EnumType& type, std::string_view text) {
  const std::string_view trimmed = TrimBlanks(text);
  for (std::size_t i = 0; i < type.identifiers.size(); ++i) {
    if (script::IEquals(type.identifiers[i], trimmed)) return static_cast<int>(i);
  }
  return std::nullopt;
}

// An ordinal outside the list yields an empty view.
std::string_view EnumText(const EnumType& type, int ordinal) {
  if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= type.identifiers.size()) return {};
  return type.identifiers[static_cast<std::size_t>(ordinal)];
}

// The set must be in brackets. "[]" gives 0 and "[fsBold, fsItalic]" gives 3. Any unknown or empty
// item, including the empty item after the comma in "[fsBold,]", makes the whole set fail. A
// repeated item simply sets its bit again.
std::optional<std::uint8_t> ParseFontStyles(std::string_view text) {
  text = TrimBlanks(text);
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  text = text.substr(1, text.size() - 2);
  std::uint8_t styles = 0;
  if (TrimBlanks(text).empty()) return styles;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = TrimBlanks(text.substr(0, comma));
    bool known = false;
    for (std::size_t bit = 0; bit < std::size(kFontStyles); ++bit) {
      if (script::IEquals(kFontStyles[bit], item)) {
        styles = static_cast<std::uint8_t>(styles | (1u << bit));
        known = true;
      }
    }
    if (!known) return std::nullopt;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return styles;
}

// Bits are written in kFontStyles order with no blanks, and bits above the fourth are ignored. For
// example, 5 gives "[fsBold,fsUnderline]" and 0 gives "[]".
std::string FontStylesText(std::uint8_t styles) {
  std::string text = "[";
  for (std::size_t bit = 0; bit < std::size(kFontStyles); ++bit) {
    if ((styles & (1u << bit)) == 0) continue;
    if (text.size() > 1) text += ',';
    text += kFontStyles[bit];
  }
  return text + "]";
}

}  // namespace vantrel::dialogs
