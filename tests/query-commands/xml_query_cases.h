#pragma once
// One XML document and the element-path and XPath cases that every XML seam must answer alike.
// The host test runs them over the fake document read from this text, the Wine test over the
// system's XML document object reading the same text from a file: a case added here is checked
// against both, so the fake cannot drift from the real thing.
//
// Only cases both can answer belong here. The fake's XPath is a tiny language of its own (child
// names, "*", "@name", and "!" for an invalid expression) and its text is an element's own
// character data, so predicates, markup and the text of elements with children stay in the test
// of the real document.

namespace vantrel::script::testing {

inline constexpr char kXmlCasesDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<config version=\"2\">\r\n"
    "  <app name=\"first\">\r\n"
    "    <item id=\"1\">one</item>\r\n"
    "    <item>two</item>\r\n"
    "    <Item id=\"x\"/>\r\n"
    "    <item id=\"3\">three</item>\r\n"
    "  </app>\r\n"
    "  <app name=\"second\"><item id=\"9\">nine</item></app>\r\n"
    "  <note>line 1\r\nline 2\nline 3</note>\r\n"
    "  <!-- a comment -->\r\n"
    "</config>\r\n";

// "Get XML File Settings": element path, attribute name, result.
struct ElementPathCase {
  const char* path;
  const char* attribute;
  const char* expected;
};

inline constexpr ElementPathCase kElementPathCases[] = {
    // The first "app" in document order; its items from the last to the first.
    {"config\\app\\item", "", "three$NEWLINE$two$NEWLINE$one"},
    // Items without the attribute add nothing; names compare case-sensitively.
    {"config\\app\\item", "id", "3$NEWLINE$1"},
    {"config\\app\\Item", "id", "x"},
    {"config\\app", "name", "second$NEWLINE$first"},
    {"config", "version", "2"},
    // The first segment stands for the document element whatever its name.
    {"anything\\app", "name", "second$NEWLINE$first"},
    // The file's CR LF and LF are both LF once parsed; each becomes the marker.
    {"config\\note", "", "line 1$NEWLINE$line 2$NEWLINE$line 3"},
    {"config\\nothing\\item", "", ""},
    {"config\\app\\missing", "", ""},
    {"config\\APP\\item", "", ""},
    {"config\\app\\item", "missing", ""},
    {"config\\app\\", "", ""},
    {"", "", ""},
};

// "Evaluate XPath Query": query, result kind (0 markup, 1 name, 2 value, 3 text), result.
struct XPathCase {
  const char* query;
  int kind;
  const char* expected;
};

inline constexpr XPathCase kXPathCases[] = {
    {"app", 1, "app$NEWLINE$app"},
    {"app", 2, "$NEWLINE$"},  // elements have no value
    // The second expression starts from the first "app" only.
    {"app + item", 3, "one$NEWLINE$two$NEWLINE$three"},
    {"app+item+@id", 2, "1"},
    {"app + item + @id", 1, "id"},
    // The text of an XPath result keeps its line breaks.
    {"note", 3, "line 1\nline 2\nline 3"},
    // Nothing selected before the last expression: nothing to continue from.
    {"missing + item", 3, ""},
    // An invalid expression anywhere gives the empty text.
    {"!bad", 3, ""},
    {"app + !bad", 3, ""},
    {"!bad + app", 3, ""},
};

}  // namespace vantrel::script::testing
