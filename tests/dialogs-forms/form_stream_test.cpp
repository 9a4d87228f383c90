// The binary form stream and the definition file around it: what a form designer's bytes read as,
// every value type written and read back, and damaged or hostile input, which must end in a
// FormError that says where, never in a crash or a huge allocation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "form_samples.h"
#include "vantrel/dialogs/form_object.h"

namespace vantrel::dialogs {
namespace {

using namespace test;
using testing::HasSubstr;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The bytes of a literal, NULs included.
template <std::size_t N>
std::vector<std::uint8_t> B(const char (&literal)[N]) {
  return {literal, literal + N - 1};
}

// A small form as a designer stores it: a label with an int16 Left, a caption, a set, and a memo
// with a string list.
const std::vector<std::uint8_t> kDesignerStream = B(
    "TPF0"
    "\x0dTPoolTemplate\x0bWelcomePage"
    "\x04Left\x02\x00"
    "\x05Width\x03\x2c\x01"
    "\x07" "Caption\x06\x05Hello"
    "\x0a" "Font.Style\x0b\x06" "fsBold\x00"
    "\x00"
    "\x06TLabel\x05Title"
    "\x03Tag\x02\xff"
    "\x00\x00"
    "\x05TMemo\x05Notes"
    "\x0dLines.Strings\x01\x06\x01" "a\x06\x01" "b\x00"
    "\x00\x00"
    "\x00");

Definition Wrap(FormObject root) {
  Definition definition;
  definition.header.resourceName = "WELCOME";
  definition.header.memoryFlags = 0x1030;
  definition.root = std::move(root);
  return definition;
}

TEST(FormStreamTest, ReadsADesignersStream) {
  const FormObject root = ReadFormStream(kDesignerStream);
  EXPECT_EQ(root.className, "TPoolTemplate");
  EXPECT_EQ(root.name, "WelcomePage");
  ASSERT_EQ(root.properties.size(), 4u);
  EXPECT_EQ(root.Find("left")->value.kind, Kind::kInt8);
  EXPECT_EQ(root.Find("Width")->value.kind, Kind::kInt16);
  EXPECT_EQ(root.Find("Width")->value.integer, 300);
  EXPECT_EQ(root.Find("Caption")->value.text, "Hello");
  EXPECT_EQ(root.Find("Font.Style")->value.set, std::vector<std::string>{"fsBold"});
  EXPECT_EQ(root.Find("Missing"), nullptr);
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].className, "TLabel");
  EXPECT_EQ(root.children[0].Find("Tag")->value.integer, -1);
  const FormValue& lines = root.children[1].Find("Lines.Strings")->value;
  ASSERT_EQ(lines.list.size(), 2u);
  EXPECT_EQ(lines.list[1].text, "b");

  EXPECT_EQ(WriteFormStream(root), kDesignerStream);
}

TEST(FormStreamTest, EveryValueTypeRoundTrips) {
  const std::vector<std::uint8_t> written = WriteDefinition(Wrap(EveryValueForm()));
  const Definition read = ReadDefinition(written);
  EXPECT_EQ(read.header.resourceName, "WELCOME");
  EXPECT_EQ(read.header.memoryFlags, 0x1030);
  EXPECT_EQ(read.header.dataSize, written.size() - 17);
  EXPECT_EQ(WriteDefinition(read), written);

  // Kinds survive as they were, even where the value would fit a smaller one.
  const FormObject& root = read.root;
  EXPECT_EQ(root.Find("WideInt16")->value.kind, Kind::kInt16);
  EXPECT_EQ(root.Find("WideInt64")->value.integer, -1);
  EXPECT_EQ(root.Find("ShortLongString")->value.kind, Kind::kLString);
  EXPECT_EQ(root.Find("Wide")->value.text, "\xD0\x9F\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80");
  EXPECT_EQ(root.Find("WideLoneSurrogate")->value.text, "a\xED\xA0\x80z");
  EXPECT_EQ(root.Find("Columns")->value.items[1].order.kind, Kind::kInt32);
  EXPECT_EQ(root.children[1].childPosition, 1000);
  EXPECT_EQ(root.children[1].children[0].flags, 0x05);
}

TEST(FormStreamTest, WideStringsAreUtf16OnDisk) {
  FormObject root;
  root.className = "TForm";
  root.properties = {{"W", Text(Kind::kWString, "\xC3\xA9\xF0\x9F\x98\x80")}};
  const std::vector<std::uint8_t> bytes = WriteFormStream(root);
  const std::vector<std::uint8_t> expected = {18, 3, 0, 0, 0, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), expected.begin(), expected.end()), bytes.end());
}

TEST(FormStreamTest, HeaderErrors) {
  const std::vector<std::uint8_t> good = WriteDefinition(Wrap(EveryValueForm()));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::string reason;
  };
  std::vector<std::uint8_t> wrongType = good;
  wrongType[1] = 11;
  std::vector<std::uint8_t> badSignature = good;
  badSignature[good.size() - WriteFormStream(EveryValueForm()).size()] = 'X';
  const std::vector<Case> cases = {
      {"empty", {}, std::string(kInvalidStreamFormat)},
      {"text file", Bytes("object A: TForm\nend\n"), std::string(kInvalidStreamFormat)},
      {"stream without header", Bytes("TPF0"), std::string(kInvalidStreamFormat)},
      {"type 11", wrongType, std::string(kInvalidStreamFormat)},
      {"marker only", {0xFF}, std::string(kInvalidStreamFormat)},
      {"name not terminated", {0xFF, 10, 0, 'A', 'B'}, "not terminated"},
      {"no size", {0xFF, 10, 0, 'A', 0, 0x30, 0x10}, "ends early"},
      {"no TPF0", badSignature, "TPF0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)ReadDefinition(c.file);
      ADD_FAILURE() << "read";
    } catch (const FormError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
    }
  }
}

// Every cut of a definition that holds every value type fails as a FormError within the file, and
// every single damaged byte reads or fails the same way (ASan watches for the rest).
TEST(FormStreamTest, TruncatedOrDamagedInputFailsCleanly) {
  const std::vector<std::uint8_t> file = WriteDefinition(Wrap(EveryValueForm()));
  for (std::size_t size = 0; size < file.size(); ++size) {
    try {
      (void)ReadDefinition(std::span(file.data(), size));
      ADD_FAILURE() << "a definition cut at " << size << " bytes was read";
    } catch (const FormError& e) {
      EXPECT_LE(e.Offset(), size) << "cut at " << size;
    }
  }
  for (std::size_t at = 0; at < file.size(); ++at) {
    for (std::uint8_t replacement : {0x00, 0x7F, 0xFF}) {
      std::vector<std::uint8_t> damaged = file;
      damaged[at] = replacement;
      try {
        (void)ReadDefinition(damaged);
      } catch (const FormError& e) {
        EXPECT_LE(e.Offset(), damaged.size());
      }
    }
  }
}

TEST(FormStreamTest, LengthsBeyondTheDataFailBeforeAllocating) {
  const std::vector<std::vector<std::uint8_t>> streams = {
      B("TPF0\x05TForm\x00\x01P\x0a\xff\xff\xff\xff"),         // binary of 4 GB
      B("TPF0\x05TForm\x00\x01P\x0c\xff\xff\xff\x7f"),         // long string
      B("TPF0\x05TForm\x00\x01P\x12\xff\xff\xff\xff"),         // wide string
      B("TPF0\x05TForm\x00\x01P\x14\x00\x00\x00\x80" "abc"),  // UTF-8 string
  };
  for (const auto& stream : streams) {
    try {
      (void)ReadFormStream(stream);
      ADD_FAILURE() << "read";
    } catch (const FormError& e) {
      EXPECT_THAT(e.what(), HasSubstr("ends inside"));
      EXPECT_EQ(e.Offset(), 18u);
    }
  }
}

TEST(FormStreamTest, InvalidValueTypesAndItemsAreNamed) {
  struct Case {
    std::vector<std::uint8_t> stream;
    std::string reason;
    std::size_t offset;
  };
  const std::vector<Case> cases = {
      {B("TPF0\x05TForm\x00\x01P\x16"), "invalid value type 22", 13},
      {B("TPF0\x05TForm\x00\x01P\x00"), "invalid value type 0", 13},
      {B("TPF0\x05TForm\x00\x01P\x0e\x06\x01x"), "list marker", 14},
      {B("TPF0\xf8\x05TForm\x00\x00\x00"), "unknown object flags", 4},
      {B("TPF0\xf2\x06\x01x\x05TForm\x00\x00\x00"), "child position", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    try {
      (void)ReadFormStream(c.stream);
      ADD_FAILURE() << "read";
    } catch (const FormError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
      EXPECT_EQ(e.Offset(), c.offset);
    }
  }
}

TEST(FormStreamTest, ChildClassesMustBeDefinitionClasses) {
  FormObject root;
  root.className = "TAnyRootClass";
  FormObject child;
  child.className = "TButton";
  child.name = "Ok";
  root.children = {child};
  EXPECT_NO_THROW((void)ReadFormStream(WriteFormStream(root)));

  root.children[0].className = "TFoo";
  const std::vector<std::uint8_t> stream = WriteFormStream(root);
  try {
    (void)ReadFormStream(stream);
    ADD_FAILURE() << "read";
  } catch (const FormError& e) {
    EXPECT_STREQ(e.what(), "unknown class TFoo");
    EXPECT_EQ(e.Offset(), 4u + 1 + 13 + 1 + 1);  // TPF0, root class and name, end of properties
  }
  // The same name in another case is another class.
  root.children[0].className = "Tbutton";
  EXPECT_THROW((void)ReadFormStream(WriteFormStream(root)), FormError);
}

TEST(FormStreamTest, NestingIsLimited) {
  // Objects: the root and kMaxFormNesting - 1 levels below it read; one more does not.
  auto nestedObjects = [](int levels) {
    std::vector<std::uint8_t> bytes = B("TPF0\x05TForm\x00\x00");
    for (int i = 1; i < levels; ++i) {
      const auto panel = B("\x06TPanel\x00\x00");
      bytes.insert(bytes.end(), panel.begin(), panel.end());
    }
    bytes.insert(bytes.end(), static_cast<std::size_t>(levels), 0);
    return bytes;
  };
  EXPECT_NO_THROW((void)ReadFormStream(nestedObjects(kMaxFormNesting)));
  EXPECT_THROW((void)ReadFormStream(nestedObjects(kMaxFormNesting + 1)), FormError);

  // Lists inside lists, far deeper than any stack would take if followed.
  std::vector<std::uint8_t> lists = B("TPF0\x05TForm\x00\x01P");
  lists.insert(lists.end(), 100000, 1);
  try {
    (void)ReadFormStream(lists);
    ADD_FAILURE() << "read";
  } catch (const FormError& e) {
    EXPECT_THAT(e.what(), HasSubstr("nests deeper"));
  }

  // The writer refuses what the reader would refuse.
  FormObject deep;
  deep.className = "TForm";
  FormValue* value = &deep.properties.emplace_back(FormProperty{"P", Bare(Kind::kList)}).value;
  for (int i = 0; i < kMaxFormNesting + 1; ++i) value = &value->list.emplace_back(Bare(Kind::kList));
  EXPECT_THROW((void)WriteFormStream(deep), FormError);
}

TEST(FormStreamTest, WriterRefusesWhatCannotBeStored) {
  struct Case {
    const char* name;
    FormValue value;
  };
  const std::vector<Case> cases = {
      {"short string past 255", Text(Kind::kString, std::string(256, 'a'))},
      {"int8 out of range", Int(Kind::kInt8, 128)},
      {"int16 out of range", Int(Kind::kInt16, -32769)},
      {"float of the wrong size", Raw(Kind::kDouble, {1, 2, 3})},
      {"end marker", Bare(Kind::kNull)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormObject root;
    root.className = "TForm";
    root.properties = {{"P", c.value}};
    EXPECT_THROW((void)WriteFormStream(root), FormError);
  }
}

}  // namespace
}  // namespace vantrel::dialogs
