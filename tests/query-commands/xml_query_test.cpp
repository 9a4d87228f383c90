// The element-path walk and the XPath chain over a fake document: which elements a path reaches,
// in which order, and what each contributes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_query_system.h"
#include "vantrel/script/commands/query_xml_query.h"

namespace vantrel::script {
namespace {

using testing::FakeElement;
using testing::FakeXmlDocument;

std::shared_ptr<FakeElement> E(std::string name, std::map<std::string, std::string> attributes, std::string text,
                               std::vector<std::shared_ptr<FakeElement>> children = {}) {
  return std::make_shared<FakeElement>(
      FakeElement{std::move(name), std::move(attributes), std::move(text), std::move(children)});
}

// <config>
//   <app name="first"> <item id="1">one</item> <item>two</item> <Item id="x"/> <item id="3">three</item> </app>
//   <app name="second"> <item id="9">nine</item> </app>
//   <note>line 1\r\nline 2\nline 3</note>
// </config>
FakeXmlDocument Document() {
  return FakeXmlDocument(E("config", {}, "",
                           {E("app", {{"name", "first"}}, "",
                              {E("item", {{"id", "1"}}, "one"), E("item", {}, "two"), E("Item", {{"id", "x"}}, ""),
                               E("item", {{"id", "3"}}, "three")}),
                            E("app", {{"name", "second"}}, "", {E("item", {{"id", "9"}}, "nine")}),
                            E("note", {}, "line 1\r\nline 2\nline 3")}));
}

TEST(ElementSettings, WalksThePathAndCollectsTheLastLevelFromLastToFirst) {
  FakeXmlDocument document = Document();
  struct Case {
    const char* path;
    const char* attribute;
    const char* expected;
  };
  const Case cases[] = {
      // The first "app" in document order; its items from the last to the first.
      {"config\\app\\item", "", "three$NEWLINE$two$NEWLINE$one"},
      // Items without the attribute add nothing; names compare case-sensitively.
      {"config\\app\\item", "id", "3$NEWLINE$1"},
      {"config\\app\\Item", "id", "x"},
      {"config\\app", "name", "second$NEWLINE$first"},
      // The first segment stands for the document element whatever its name.
      {"anything\\app", "name", "second$NEWLINE$first"},
      {"config\\note", "", "line 1$NEWLINE$line 2$NEWLINE$line 3"},
      {"config", "", ""},  // the document element's own text
      {"config\\missing\\item", "", ""},
      {"config\\app\\missing", "", ""},
      {"config\\APP\\item", "", ""},
      {"config\\app\\item", "nope", ""},
      {"", "", ""},
      {"config\\app\\", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ElementSettings(document, c.path, c.attribute), c.expected) << c.path << " @" << c.attribute;
  }
}

TEST(ElementSettings, EmptyDocumentGivesEmptyText) {
  FakeXmlDocument empty(nullptr);
  EXPECT_EQ(ElementSettings(empty, "a\\b", ""), "");
}

TEST(XPathQuery, SplitsAtPlusAndTrimsBlanks) {
  EXPECT_EQ(SplitXPathQuery("a + b+c"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(SplitXPathQuery("//item[@id='1']"), (std::vector<std::string>{"//item[@id='1']"}));
  EXPECT_EQ(SplitXPathQuery(" + "), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(SplitElementPath("a\\b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(SplitElementPath("").empty());
}

TEST(XPathQuery, ChainsThroughTheFirstSelectedNode) {
  FakeXmlDocument document = Document();
  struct Case {
    const char* query;
    XPathResultKind kind;
    const char* expected;
  };
  const Case cases[] = {
      {"app", XPathResultKind::Name, "app$NEWLINE$app"},
      // The second expression starts from the first "app" only.
      {"app + item", XPathResultKind::Text, "one$NEWLINE$two$NEWLINE$three"},
      {"app+item+@id", XPathResultKind::Value, "1"},
      {"app + *", XPathResultKind::Markup, "<item>$NEWLINE$<item>$NEWLINE$<Item>$NEWLINE$<item>"},
      // Nothing selected before the last expression: nothing to continue from.
      {"missing + item", XPathResultKind::Text, ""},
      {"note", XPathResultKind::Text, "line 1\r\nline 2\nline 3"},
      // An invalid expression anywhere gives the empty text.
      {"!bad", XPathResultKind::Text, ""},
      {"app + !bad", XPathResultKind::Text, ""},
      {"!bad + app", XPathResultKind::Text, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XPathQueryResult(document, c.query, c.kind), c.expected) << c.query;
  }
}

TEST(LineBreaks, LfAndCrLfBecomeMarkersLoneCrStays) {
  EXPECT_EQ(LineBreaksToMarker("a\r\nb\nc\rd"), "a$NEWLINE$b$NEWLINE$c\rd");
  EXPECT_EQ(LineBreaksToMarker("\n"), "$NEWLINE$");
  EXPECT_EQ(LineBreaksToMarker("x\r"), "x\r");
}

}  // namespace
}  // namespace vantrel::script
