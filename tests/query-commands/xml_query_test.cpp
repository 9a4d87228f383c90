// The element-path walk and the XPath chain over a fake document: the cases shared with the real
// XML document object, then what only the fake can show.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_query_system.h"
#include "query_fixture.h"
#include "vantrel/script/commands/query_commands.h"
#include "vantrel/script/commands/query_xml_query.h"
#include "xml_query_cases.h"

namespace vantrel::script {
namespace {

using testing::FakeElement;
using testing::FakeQuerySystem;
using testing::FakeXmlDocument;
using testing::QueryRunner;

constexpr char kFile[] = "C:\\config.xml";

// Runs every shared case through the registered commands, not the helper functions, so the order
// in which each command takes its parameters is checked too: result variable, file, path and
// attribute for the settings, then file, query, result variable and kind as digits for the XPath
// query.
TEST(XmlCases, TheFakeDocumentAnswersTheSharedCases) {
  const auto system = std::make_shared<FakeQuerySystem>();
  system->xmlFiles[kFile] = testing::FakeElementsFromXml(testing::kXmlCasesDocument);
  // The lambda captures the shared pointer by reference, so the registered commands use the very
  // fake whose xmlFiles map holds the parsed document under kFile.
  QueryRunner runner([&system](CommandTable& table) { RegisterQueryCommands(table, system); });
  for (const auto& c : testing::kElementPathCases) {
    EXPECT_EQ(runner.Result("Get XML File Settings", {"R", kFile, c.path, c.attribute}), c.expected)
        << c.path << " @" << c.attribute;
  }
  for (const auto& c : testing::kXPathCases) {
    EXPECT_EQ(runner.Result("Evaluate XPath Query", {kFile, c.query, "R", std::to_string(c.kind)}), c.expected)
        << c.query << " kind " << c.kind;
  }
}

// Pins down the tree the fake builds, because the shared cases depend on its shape. The
// declaration and the comment make no element, so the root has three children: two app elements
// and note. The first app has four children: item, item, Item and item. The note's CR LF has
// already become LF.
TEST(XmlCases, TheFakeReadsTheSharedDocument) {
  const auto root = testing::FakeElementsFromXml(testing::kXmlCasesDocument);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, "config");
  EXPECT_EQ(root->attributes, (std::map<std::string, std::string>{{"version", "2"}}));
  EXPECT_EQ(root->text, "");
  ASSERT_EQ(root->children.size(), 3u);
  const FakeElement& first = *root->children[0];
  ASSERT_EQ(first.children.size(), 4u);
  EXPECT_EQ(first.children[2]->name, "Item");
  EXPECT_TRUE(first.children[2]->children.empty());
  EXPECT_EQ(first.children[3]->text, "three");
  EXPECT_EQ(root->children[2]->text, "line 1\nline 2\nline 3");
  // Text holding no element at all gives a null root, not an empty element.
  EXPECT_EQ(testing::FakeElementsFromXml("<?xml version=\"1.0\"?><!-- none -->"), nullptr);
}

// A FakeXmlDocument over a null root has no document element to start from, and the walk must
// answer with the empty text.
TEST(ElementSettings, EmptyDocumentGivesEmptyText) {
  FakeXmlDocument empty(nullptr);
  EXPECT_EQ(ElementSettings(empty, "a\\b", ""), "");
}

// An element's text can still hold CR LF (written as a character reference); it becomes one marker.
TEST(ElementSettings, CrLfInAnElementsTextIsOneMarker) {
  // The element is built by hand because parsing would already have turned CR LF into LF. Here the
  // CR LF stays in the text, so the test can show it gives one marker rather than a marker plus a
  // stray CR.
  auto note = std::make_shared<FakeElement>(FakeElement{"note", {}, "line 1\r\nline 2\nline 3", {}});
  FakeXmlDocument document(std::make_shared<FakeElement>(FakeElement{"config", {}, "", {note}}));
  EXPECT_EQ(ElementSettings(document, "config\\note", ""), "line 1$NEWLINE$line 2$NEWLINE$line 3");
  // The path ends at the root, and only the root's own text counts, which is empty. The child's
  // text does not show through.
  EXPECT_EQ(ElementSettings(document, "config", ""), "");  // the document element's own text
}

// Each plus sign cuts the query, and blanks round the parts are trimmed. A query with no plus,
// predicates and all, stays one part. " + " gives two empty parts, not none. The element path
// splits at backslashes, and the empty path gives no segments at all.
TEST(XPathQuery, SplitsAtPlusAndTrimsBlanks) {
  EXPECT_EQ(SplitXPathQuery("a + b+c"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(SplitXPathQuery("//item[@id='1']"), (std::vector<std::string>{"//item[@id='1']"}));
  EXPECT_EQ(SplitXPathQuery(" + "), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(SplitElementPath("a\\b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(SplitElementPath("").empty());
}

// The fake's markup is only the tag name in angle brackets, with no attributes or content. "*"
// picks all four children of the first app, including the capitalised Item.
TEST(XPathQuery, MarkupOfEverySelectedNode) {
  FakeXmlDocument document(testing::FakeElementsFromXml(testing::kXmlCasesDocument));
  EXPECT_EQ(XPathQueryResult(document, "app + *", XPathResultKind::Markup),
            "<item>$NEWLINE$<item>$NEWLINE$<Item>$NEWLINE$<item>");
}

// LF becomes the marker whether or not a CR comes before it. A CR not followed by LF is kept, both
// in the middle and at the end.
TEST(LineBreaks, LfAndCrLfBecomeMarkersLoneCrStays) {
  EXPECT_EQ(LineBreaksToMarker("a\r\nb\nc\rd"), "a$NEWLINE$b$NEWLINE$c\rd");
  EXPECT_EQ(LineBreaksToMarker("\n"), "$NEWLINE$");
  EXPECT_EQ(LineBreaksToMarker("x\r"), "x\r");
}

}  // namespace
}  // namespace vantrel::script
