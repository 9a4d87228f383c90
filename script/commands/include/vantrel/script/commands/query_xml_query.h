#pragma once
// The two XML queries over a parsed document: "Get XML File Settings" walks an element path,
// "Evaluate XPath Query" chains XPath expressions. Both give one script value, its items joined
// with "$NEWLINE$"; anything not found gives the empty text.

#include <string>
#include <string_view>
#include <vector>

#include "vantrel/script/commands/query_system.h"

namespace vantrel::script {

inline constexpr std::string_view kNewlineMarker = "$NEWLINE$";

// The element path split at backslashes; the first segment stands for the document element. An
// empty path has no segments.
std::vector<std::string> SplitElementPath(std::string_view path);

// The query split at "+" into expressions, blanks around each removed.
std::vector<std::string> SplitXPathQuery(std::string_view query);

// LF and CR LF line breaks as "$NEWLINE$".
std::string LineBreaksToMarker(std::string_view text);

// Descends from the document element one segment at a time: at each inner level the first child
// element in document order with the segment's name (case-sensitive) becomes current; at the last
// level every child element with that name is collected, from the last to the first in document
// order. A path of one segment collects the document element itself. For each collected element,
// the attribute's value when an attribute is named (elements without it add nothing), else the
// element's text with its line breaks as "$NEWLINE$".
std::string ElementSettings(XmlDocument& document, std::string_view elementPath, const std::string& attribute);

// What "Evaluate XPath Query" gives for each node the last expression selects.
enum class XPathResultKind { Markup = 0, Name = 1, Value = 2, Text = 3 };

// Starting from the document element, each expression selects nodes relative to the current node
// and the first one selected becomes current for the next; the nodes of the last expression give
// the result. An invalid expression, or an expression that selects nothing before the last, gives
// the empty text.
std::string XPathQueryResult(XmlDocument& document, std::string_view query, XPathResultKind kind);

}  // namespace vantrel::script
