/*
 * Tests the text conversions for dialog property values: booleans, 64- and 32-bit integers,
 * colours, enumerations chosen by class and property, and font style sets. Most tables parse text
 * to an optional and, on success, format the value back. Each row thus checks both what is
 * accepted and the canonical spelling that is written. script::IEquals compares enumeration names
 * where the text read back may differ in case from the input.
 */
#include "vantrel/dialogs/property_values.h"

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "vantrel/script/ascii.h"

namespace vantrel::dialogs {
namespace {

// Only the words True and False count, in any case. Numbers, surrounding blanks and longer words
// are rejected rather than read as a prefix.
TEST(PropertyValues, Booleans) {
  EXPECT_EQ(ParseBool("True"), true);
  EXPECT_EQ(ParseBool("fALSE"), false);
  for (const char* text : {"", "1", "-1", "0", "Yes", "TRUE ", "Truex"})
    EXPECT_EQ(ParseBool(text), std::nullopt) << text;
  EXPECT_EQ(BoolText(true), "True");
  EXPECT_EQ(BoolText(false), "False");
}

// Each text goes through both parsers. Both accept surrounding blanks, a sign, and "$" or "0x" for
// hexadecimal, so "-$10" is -16. Decimal text outside the 32-bit range fails ParseInt32, while
// ParseInteger accepts the full 64-bit range. Anything beyond that, and any stray character, fails
// both.
TEST(PropertyValues, Integers) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> int64;
    std::optional<std::int32_t> int32;
  };
  const Case cases[] = {
      {"0", 0, 0},
      {"42", 42, 42},
      {"-7", -7, -7},
      {"+7", 7, 7},
      {" 12 ", 12, 12},
      {"$1F", 31, 31},
      {"0x1f", 31, 31},
      {"-$10", -16, -16},
      {"2147483647", 2147483647, 2147483647},
      {"2147483648", 2147483648, std::nullopt},
      {"-2147483648", -2147483648LL, INT32_MIN},
      {"-2147483649", -2147483649LL, std::nullopt},
      // All 32 bits of a hexadecimal number are the value's bits.
      {"$FFFFFFFF", 0xFFFFFFFFLL, -1},
      {"$100000000", 0x100000000LL, std::nullopt},
      {"9223372036854775807", INT64_MAX, std::nullopt},
      {"-9223372036854775808", INT64_MIN, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt},
      {"99999999999999999999999", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"$", std::nullopt, std::nullopt},
      {"12a", std::nullopt, std::nullopt},
      {"1 2", std::nullopt, std::nullopt},
      {"$G", std::nullopt, std::nullopt},
      {"True", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseInteger(c.text), c.int64) << c.text;
    EXPECT_EQ(ParseInt32(c.text), c.int32) << c.text;
  }
}

// The red byte is the lowest: clRed is 0x0000FF and clBlue is 0xFF0000. System colours carry
// 0x80000000 plus an index. Decimal -2147483633 is 0x8000000F as 32-bit two's complement, and
// "$FF00000F" also maps to 0x8000000F. Likewise -16777211 is 0xFF000005, which becomes 0x80000005
// (clWindow). A colour without a name is written as "$" followed by eight hex digits.
TEST(PropertyValues, Colors) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> color;
    std::string canonical;  // ColorText of the parsed colour
  };
  const Case cases[] = {
      {"clRed", 0x0000FFu, "clRed"},
      {"CLWHITE", 0xFFFFFFu, "clWhite"},
      {"clBlue", 0xFF0000u, "clBlue"},
      {"clBtnFace", 0x8000000Fu, "clBtnFace"},
      {"clWindow", 0x80000005u, "clWindow"},
      {"clWindowText", 0x80000008u, "clWindowText"},
      {"clHotLight", 0x8000001Au, "clHotLight"},
      {"clNone", kColorNone, "clNone"},
      {"clDefault", kColorDefault, "clDefault"},
      // Aliases read, but the first name of a value is the one written.
      {"clLtGray", 0xC0C0C0u, "clSilver"},
      {"255", 0x0000FFu, "clRed"},
      {"$00FF8000", 0xFF8000u, "$00FF8000"},
      {"$123456", 0x123456u, "$00123456"},
      // System colours in either marking come back in one encoding.
      {"-2147483633", 0x8000000Fu, "clBtnFace"},
      {"$FF00000F", 0x8000000Fu, "clBtnFace"},
      {"-16777211", 0x80000005u, "clWindow"},
      {"clPink", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"$1FFFFFFFF", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const std::optional<std::uint32_t> color = ParseColor(c.text);
    EXPECT_EQ(color, c.color) << c.text;
    if (color) {
      EXPECT_EQ(ColorText(*color), c.canonical) << c.text;
    }
  }
  // clBtnFace is system colour index 15, its low bits. kColorNone does not count as a system
  // colour.
  EXPECT_TRUE(IsSystemColor(*ParseColor("clBtnFace")));
  EXPECT_EQ(SystemColorIndex(*ParseColor("clBtnFace")), 15);
  EXPECT_FALSE(IsSystemColor(*ParseColor("clWhite")));
  EXPECT_FALSE(IsSystemColor(kColorNone));
}

// An enumeration type is found by class and property, so the same property name can accept
// different names on different classes. Parsing ignores case and accepts identifiers only.
// Alignment's ordinals run taLeftJustify 0, taRightJustify 1, taCenter 2.
TEST(PropertyValues, EnumerationsDependOnClassAndProperty) {
  struct Case {
    std::string className;
    std::string property;
    std::string text;
    std::optional<int> ordinal;
  };
  const Case cases[] = {
      {"TLabel", "Alignment", "taLeftJustify", 0},
      {"TLabel", "alignment", "TACENTER", 2},
      {"TMemo", "Alignment", "taRightJustify", 1},
      {"TComboBox", "Style", "csDropDownList", 2},
      {"TComboBox", "Style", "csSimple", 1},
      {"TListBox", "Style", "lbOwnerDrawFixed", 1},
      // The same property name means another type on another class.
      {"TComboBox", "Style", "bsRaised", std::nullopt},
      {"TBevel", "Style", "bsRaised", 1},
      {"TBevel", "Shape", "bsTopLine", 2},
      {"TShape", "Shape", "stCircle", 5},
      {"TShape", "Shape", "bsBox", std::nullopt},
      {"TEdit", "BorderStyle", "bsNone", 0},
      {"TStaticText", "BorderStyle", "sbsSunken", 2},
      {"TStaticText", "BorderStyle", "bsSingle", std::nullopt},
      {"TMemo", "ScrollBars", "ssVertical", 2},
      {"TRichEdit", "ScrollBars", "ssBoth", 3},
      {"TBitBtn", "Kind", "bkOK", 1},
      {"TGauge", "Kind", "gkPie", 3},
      {"TPanel", "BevelOuter", "bvLowered", 1},
      {"TRzCheckBox", "State", "cbGrayed", 2},
      {"TTrackBar", "Orientation", "trVertical", 1},
      {"TShape", "Brush.Style", "bsClear", 1},
      {"TShape", "Pen.Style", "psDot", 2},
      // Identifiers only: numbers are not identifiers.
      {"TLabel", "Alignment", "2", std::nullopt},
      {"TLabel", "Alignment", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const EnumType* type = FindEnumType(c.className, c.property);
    // The next line dereferences the type, so a failed lookup must end this test here.
    ASSERT_NE(type, nullptr) << c.className << "." << c.property;
    EXPECT_EQ(ParseEnum(*type, c.text), c.ordinal) << c.className << "." << c.property << " = " << c.text;
    if (c.ordinal) {
      // Input may be in another case, for example "TACENTER" reads back as "taCenter", so the
      // check ignores case.
      EXPECT_TRUE(script::IEquals(EnumText(*type, *c.ordinal), c.text)) << c.text;
    }
  }
  // Descendants share their ancestor's enumerations: a TBitBtn is a TButton, and its own Kind wins.
  EXPECT_EQ(FindEnumType("TBitBtn", "Kind")->name, "TBitBtnKind");
  // TButton has no Kind enumeration, so the TBitBtnKind found above comes from TBitBtn itself.
  EXPECT_EQ(FindEnumType("TButton", "Kind"), nullptr);
  // Integers of the same name are not enumerations.
  EXPECT_EQ(FindEnumType("TProgressBar", "Position"), nullptr);
  EXPECT_EQ(FindEnumType("TLabel", "Caption"), nullptr);
  EXPECT_EQ(EnumText(*FindEnumType("TLabel", "Alignment"), 2), "taCenter");
  // Alignment has three names, 0 to 2, so ordinals 3 and -1 are out of range and give empty text.
  EXPECT_EQ(EnumText(*FindEnumType("TLabel", "Alignment"), 3), "");
  EXPECT_EQ(EnumText(*FindEnumType("TLabel", "Alignment"), -1), "");
}

// A set is a bracketed, comma-separated list that may contain blanks, with names matched ignoring
// case. It is written back in a fixed order: bold before italic, underline before strike-out. A
// trailing comma, an unknown name or a missing bracket rejects the whole text.
TEST(PropertyValues, FontStyleSets) {
  struct Case {
    std::string text;
    std::optional<std::uint8_t> styles;
    std::string canonical;
  };
  const Case cases[] = {
      {"[]", 0, "[]"},
      {"[ ]", 0, "[]"},
      {"[fsBold]", kFontBold, "[fsBold]"},
      {"[fsItalic,fsBold]", kFontBold | kFontItalic, "[fsBold,fsItalic]"},
      {"[ fsunderline , FSSTRIKEOUT ]", kFontUnderline | kFontStrikeOut, "[fsUnderline,fsStrikeOut]"},
      {"[fsBold,]", std::nullopt, ""},
      {"[fsHeavy]", std::nullopt, ""},
      {"fsBold", std::nullopt, ""},
      {"[fsBold", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const std::optional<std::uint8_t> styles = ParseFontStyles(c.text);
    EXPECT_EQ(styles, c.styles) << c.text;
    if (styles) {
      EXPECT_EQ(FontStylesText(*styles), c.canonical) << c.text;
    }
  }
}

}  // namespace
}  // namespace vantrel::dialogs
