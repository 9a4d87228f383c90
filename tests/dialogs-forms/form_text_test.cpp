// The readable text form: what designers write parses to the stream types they would store, and
// any tree the binary reader accepts goes to text and back to the same bytes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_samples.h"
#include "vantrel/dialogs/form_object.h"

namespace vantrel::dialogs {
namespace {

using namespace test;
using testing::HasSubstr;

// Kept in the designers' layout: two spaces of indent per level, "Name: Class" headers, properties
// before child objects, and one end per object; ReadsAndRewritesADesignersText expects
// FormatFormText to reproduce it exactly, so a change to the formatter's layout must be matched
// here.
constexpr char kDesignerText[] =
    "object WelcomePage: TPoolTemplate\n"
    "  Left = 0\n"
    "  Width = 300\n"
    "  Caption = 'Welcome to $TITLE$'\n"
    "  Font.Style = [fsBold, fsItalic]\n"
    "  Color = clBtnFace\n"
    "  object Next: TButton\n"
    "    Caption = '&Next >'\n"
    "    Hint = 'NEXT'\n"
    "    Tag = 1\n"
    "    Enabled = False\n"
    "  end\n"
    "  object Notes: TMemo\n"
    "    Lines.Strings = (\n"
    "      'first line'\n"
    "      'It''s the second'#13#10'and a third')\n"
    "  end\n"
    "end\n";

// Wraps a literal as property P of a minimal TForm and parses it; parse errors come out as
// FormError, and at(0) throws std::out_of_range if no property was read.
FormValue ValueOf(const std::string& literal) {
  const FormObject root = ParseFormText("object F: TForm\n  P = " + literal + "\nend\n");
  return root.properties.at(0).value;
}

// The inverse of ValueOf: formats a one-property root with no name, whose header is then "object
// TForm", and cuts away that header and the closing text so only the value's text is left; the
// prefix check makes a layout change fail visibly instead of slicing the wrong text.
std::string TextOf(const FormValue& value) {
  FormObject root;
  root.className = "TForm";
  root.properties = {{"P", value}};
  const std::string text = FormatFormText(root);
  const std::string prefix = "object TForm\n  P = ";
  EXPECT_EQ(text.substr(0, prefix.size()), prefix);
  // For "object TForm\n  P = 5\nend\n" (25 characters) the prefix is 19, so substr(19, 25 - 19 -
  // 5) returns "5".
  return text.substr(prefix.size(), text.size() - prefix.size() - 5);  // without "\nend\n"
}

TEST(FormTextTest, ReadsAndRewritesADesignersText) {
  const FormObject root = ParseFormText(kDesignerText);
  EXPECT_EQ(root.name, "WelcomePage");
  EXPECT_EQ(root.className, "TPoolTemplate");
  // Plain integers take the smallest kind that holds them, as the designer stream does: 0 gives
  // Int8, and 300 passes 127, so it gives Int16.
  EXPECT_EQ(root.Find("Left")->value.kind, Kind::kInt8);
  EXPECT_EQ(root.Find("Width")->value.kind, Kind::kInt16);
  EXPECT_EQ(root.Find("Caption")->value.kind, Kind::kString);
  EXPECT_EQ(root.Find("Color")->value.kind, Kind::kIdent);
  EXPECT_EQ(root.Find("Font.Style")->value.set, (std::vector<std::string>{"fsBold", "fsItalic"}));
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].Find("Enabled")->value.kind, Kind::kFalse);
  const FormValue& lines = root.children[1].Find("Lines.Strings")->value;
  ASSERT_EQ(lines.list.size(), 2u);
  // The '' escape and the #13#10 codes join with the quoted parts into one string.
  EXPECT_EQ(lines.list[1].text, "It's the second\r\nand a third");

  // The layout is the designers' own, so a designer's file comes back unchanged.
  EXPECT_EQ(FormatFormText(root), kDesignerText);
}

// Bytes to text to tree to bytes must match exactly, and reformatting the parsed tree must give
// the same text, so the text keeps every kind, integer width and float bit pattern; the text is
// printed if the check fails.
TEST(FormTextTest, EveryValueTypeRoundTripsThroughText) {
  const std::vector<std::uint8_t> bytes = WriteFormStream(EveryValueForm());
  const std::string text = FormatFormText(ReadFormStream(bytes));
  const FormObject parsed = ParseFormText(text);
  EXPECT_EQ(WriteFormStream(parsed), bytes) << text;
  EXPECT_EQ(FormatFormText(parsed), text);
}

// The kind a plain literal reads back as: what a form designer stores for the same text.
TEST(FormTextTest, PlainLiteralsTakeTheDesignersTypes) {
  // #1092 is above 255, so the string needs a wide kind; it reads back as UTF-8, D1 84.
  const std::string wideLiteral = "'abc'#1092";
  struct Case {
    std::string literal;
    Kind kind;
  };
  // Integer limits pick the kind: 127 is the largest Int8, -129 falls below the Int8 minimum, and
  // $FF is 255, which is Int16. Decimals with no suffix read as Extended, the s, c and d suffixes
  // (any case) choose the other float kinds, and 256 characters pass the short-string limit.
  const std::vector<Case> cases = {
      {"127", Kind::kInt8},        {"-129", Kind::kInt16},       {"70000", Kind::kInt32},
      {"-5000000000", Kind::kInt64}, {"$FF", Kind::kInt16},       {"'x'", Kind::kString},
      {"#65", Kind::kString},      {"'" + std::string(256, 'a') + "'", Kind::kLString},
      {wideLiteral, Kind::kWString}, {"1.5", Kind::kExtended},    {"1E5", Kind::kExtended},
      {"1.5s", Kind::kSingle},     {"1.5c", Kind::kCurrency},    {"2.25D", Kind::kDate},
      {"true", Kind::kTrue},       {"FALSE", Kind::kFalse},      {"nil", Kind::kNil},
      {"clRed", Kind::kIdent},     {"{00FF}", Kind::kBinary},    {"[]", Kind::kSet},
      {"()", Kind::kList},         {"<>", Kind::kCollection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    EXPECT_EQ(ValueOf(c.literal).kind, c.kind);
  }
  EXPECT_EQ(ValueOf("$FF").integer, 255);
  EXPECT_EQ(ValueOf(wideLiteral).text, "abc\xD1\x84");
  // Currency is stored as an integer scaled by 10000, so 1.5c is 15000.
  EXPECT_EQ(ValueOf("1.5c").bytes, LittleEndian(15000, 8));
}

// Values whose plain text would read back as another type keep their type in a cast, and floats
// no decimal gives back exactly keep their bytes.
TEST(FormTextTest, ValuesThatWouldChangeTypeAreWrittenWithACast) {
  // Int32(5) needs a cast because 5 alone reads as Int8; 5000000000 needs none since it reads as
  // Int64 anyway. café is all codes up to 255 and would read as String, while #1072 is above 255
  // and reads as wide unaided.
  struct Case {
    FormValue value;
    std::string text;
  };
  // Floats whose decimal text reads back to the same bytes print plainly; the 64-bit 1.1 does not,
  // so its ten stored bytes are written in hex. Double has no suffix, so it is always cast, and
  // -0.0 keeps its sign. The currency minimum is the Int64 minimum divided by 10000.
  const std::vector<Case> cases = {
      {Int(Kind::kInt8, 5), "5"},
      {Int(Kind::kInt32, 5), "Int32(5)"},
      {Int(Kind::kInt64, -7), "Int64(-7)"},
      {Int(Kind::kInt64, 5000000000), "5000000000"},
      {Text(Kind::kLString, "a"), "LString('a')"},
      {Text(Kind::kWString, "caf\xC3\xA9"), "WString('caf'#233)"},
      {Text(Kind::kWString, "\xD0\xB0"), "#1072"},
      {Text(Kind::kUtf8String, "\xC3\xA9"), "Utf8String(#195#169)"},
      {Text(Kind::kIdent, "nil"), "Ident('nil')"},
      {Text(Kind::kIdent, "a b"), "Ident('a b')"},
      {Text(Kind::kString, "It's\r\n"), "'It''s'#13#10"},
      {Raw(Kind::kExtended, ExtendedBytes(0xC000000000000000, 0x3FFF)), "1.5"},
      {Raw(Kind::kExtended, ExtendedBytes(0x8000000000000000, 0x4000)), "2.0"},
      {Raw(Kind::kExtended, ExtendedBytes(0x8CCCCCCCCCCCCCCD, 0x3FFF)), "Extended({CDCCCCCCCCCCCC8CFF3F})"},
      {Raw(Kind::kSingle, SingleBytes(0.1f)), "0.1s"},
      {Raw(Kind::kSingle, {0, 0, 0x80, 0x7F}), "Single({0000807F})"},
      {Raw(Kind::kCurrency, LittleEndian(static_cast<std::uint64_t>(-15000), 8)), "-1.5c"},
      {Raw(Kind::kCurrency, LittleEndian(0x8000000000000000, 8)), "-922337203685477.5808c"},
      {Raw(Kind::kDate, DoubleBytes(45000.0)), "45000.0d"},
      {Raw(Kind::kDouble, DoubleBytes(0.1)), "Double(0.1)"},
      {Raw(Kind::kDouble, DoubleBytes(-0.0)), "Double(-0.0)"},
  };
  // Every case is checked both ways: the formatted text, then each payload field of the value
  // parsed back from it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextOf(c.value), c.text);
    const FormValue back = ValueOf(c.text);
    EXPECT_EQ(back.kind, c.value.kind);
    EXPECT_EQ(back.integer, c.value.integer);
    EXPECT_EQ(back.text, c.value.text);
    EXPECT_EQ(back.bytes, c.value.bytes);
  }
}

// 150 characters are enough for the formatter to split the string into pieces joined by " +" with
// the next piece on a new line indented four spaces; parsing joins the pieces again.
TEST(FormTextTest, LongStringsAreSplitAndJoined) {
  const std::string text(150, 'a');
  const std::string written = TextOf(Text(Kind::kString, text));
  EXPECT_THAT(written, HasSubstr("' +\n    '"));
  EXPECT_EQ(ValueOf(written).text, text);

  // '+' joins pieces across a line break, and a #code next to a quoted piece joins without one, so
  // this reads as "onetwo\nA"; #$41 is a hex code for 'A'.
  EXPECT_EQ(ValueOf("'one' +\n  'two'#10 + #65\n").text, "onetwo\nA");
  EXPECT_EQ(ValueOf("#$41'b'").text, "Ab");
  // Two literals apart are two items of a list, not one string.
  EXPECT_EQ(ValueOf("('a' 'b')").list.size(), 2u);
}

// Keywords such as end and object, and names with spaces, are quoted for class, object, property
// and set element names alike; the stream comparison shows the quotes are not part of the stored
// names.
TEST(FormTextTest, NamesThatAreNotIdentifiersAreQuoted) {
  FormObject root;
  root.className = "TRoot Class";
  root.name = "end";
  root.properties = {{"object", Int(Kind::kInt8, 1)}, {"Odd name", Int(Kind::kInt8, 2)}};
  FormValue set = Bare(Kind::kSet);
  set.set = {"a b", "ok"};
  root.properties.push_back({"Set", set});
  const std::string text = FormatFormText(root);
  EXPECT_EQ(text, "object 'end': 'TRoot Class'\n  'object' = 1\n  'Odd name' = 2\n  Set = ['a b', ok]\nend\n");
  EXPECT_EQ(WriteFormStream(ParseFormText(text)), WriteFormStream(root));
}

TEST(FormTextTest, ObjectPrefixesAndChildPositions) {
  const FormObject root = ParseFormText(
      "inherited Page: TPoolTemplate\n"
      "  inline Frame: TPanel [3]\n"
      "  end\n"
      "  inherited inline TLabel\n"
      "  end\n"
      "end\n");
  // The parsed flags follow the prefixes: inherited is 0x01, inline with [3] is 0x04 plus 0x02,
  // and inherited inline is 0x05.
  EXPECT_EQ(root.flags, 0x01);
  EXPECT_TRUE(root.hasPrefix);
  EXPECT_EQ(root.children[0].flags, 0x06);
  EXPECT_EQ(root.children[0].childPosition, 3);
  EXPECT_EQ(root.children[1].flags, 0x05);
  EXPECT_EQ(root.children[1].name, "");
  const std::vector<std::uint8_t> bytes = WriteFormStream(root);
  // The byte after TPF0 is the root's prefix: 0xF0 combined with its flags, here 0x01.
  EXPECT_EQ(bytes[4], 0xF1);
  EXPECT_EQ(WriteFormStream(ParseFormText(FormatFormText(ReadFormStream(bytes)))), bytes);
}

TEST(FormTextTest, ErrorsNameTheLine) {
  struct Case {
    std::string text;
    std::string reason;
    std::size_t line;
  };
  const std::vector<Case> cases = {
      {"", "expected object", 1},
      {"object A: TForm\n  object B: TFoo\n  end\nend\n", "unknown class TFoo", 2},
      {"object A: TForm\n  Left = 1\n", "missing end", 3},
      {"object A: TForm\n  Left 1\nend\n", "expected '='", 2},
      {"object A: TForm\n  Caption = 'open\nend\n", "unterminated string", 2},
      {"object A: TForm\n  Left = 99999999999999999999\nend\n", "out of range", 2},
      {"object A: TForm\n  Left = Int8(300)\nend\n", "does not fit", 2},
      {"object A: TForm\n  Data = {0A1}\nend\n", "odd number", 2},
      {"object A: TForm\n  X = Single({00})\nend\n", "wrong size", 2},
      {"object A: TForm\n  X = 1e999\nend\n", "out of range", 2},
      {"object A: TForm\n  S = [a,]\nend\n", "set element", 2},
      {"object A: TForm\n  S = LString(#300)\nend\n", "does not fit", 2},
      {"object A: TForm\nend\nend\n", "after the final end", 3},
      {"object A: TForm\n  object B: TLabel\n  end\n  Left = 1\nend\n", "after the child objects", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      (void)ParseFormText(c.text);
      ADD_FAILURE() << "parsed";
    } catch (const FormError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
      EXPECT_EQ(e.Offset(), c.line);
    }
  }
}

// levels counts the root, so kMaxFormNesting objects one inside another parse, and one more fails.
TEST(FormTextTest, NestingIsLimited) {
  auto nested = [](int levels) {
    std::string text = "object A: TForm\n";
    for (int i = 1; i < levels; ++i) text += "object B: TPanel\n";
    for (int i = 0; i < levels; ++i) text += "end\n";
    return text;
  };
  EXPECT_NO_THROW((void)ParseFormText(nested(kMaxFormNesting)));
  EXPECT_THROW((void)ParseFormText(nested(kMaxFormNesting + 1)), FormError);
  try {
    (void)ParseFormText("object A: TForm\n  P = " + std::string(100000, '(') + "\nend\n");
    ADD_FAILURE() << "parsed";
  } catch (const FormError& e) {
    EXPECT_THAT(e.what(), HasSubstr("nests deeper"));
  }
}

}  // namespace
}  // namespace vantrel::dialogs
