/*
 * Reads values out of an XmlDocument for script commands. ElementSettings walks a
 * backslash-separated element path down from the document element and returns the text or one
 * attribute of each element matching the last name. XPathQueryResult chains '+'-separated XPath
 * expressions, each applied to the first node of the previous selection, and renders the final
 * selection. Several results are joined with the newline marker into one string.
 */
#include "vantrel/script/commands/query_xml_query.h"

#include <memory>

namespace vantrel::script {

namespace {

// Always returns at least one part: an empty text gives one empty part, and a trailing separator
// gives an empty last part, so "a+b+" split at '+' gives "a", "b", "".
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  while (true) {
    const std::size_t at = text.find(separator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return parts;
}

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += kNewlineMarker;
    out += items[i];
  }
  return out;
}

std::string NodeText(XmlNode& node, XPathResultKind kind) {
  switch (kind) {
    case XPathResultKind::Markup:
      return node.Markup();
    case XPathResultKind::Name:
      return node.Name();
    case XPathResultKind::Value:
      return node.Value();
    case XPathResultKind::Text:
      return node.Text();
  }
  return {};
}

}  // namespace

std::vector<std::string> SplitElementPath(std::string_view path) {
  if (path.empty()) return {};
  return Split(path, '\\');
}

std::vector<std::string> SplitXPathQuery(std::string_view query) {
  // Only spaces are trimmed around each expression: " a + b " gives "a" and "b", and an all-blank
  // expression becomes empty.
  std::vector<std::string> expressions = Split(query, '+');
  for (std::string& expression : expressions) {
    const std::size_t first = expression.find_first_not_of(' ');
    if (first == std::string::npos) {
      expression.clear();
    } else {
      expression = expression.substr(first, expression.find_last_not_of(' ') - first + 1);
    }
  }
  return expressions;
}

std::string LineBreaksToMarker(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += kNewlineMarker;
      ++i;
    } else if (text[i] == '\n') {
      out += kNewlineMarker;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string ElementSettings(XmlDocument& document, std::string_view elementPath, const std::string& attribute) {
  const std::vector<std::string> segments = SplitElementPath(elementPath);
  if (segments.empty()) return {};
  std::unique_ptr<XmlNode> current = document.DocumentElement();
  if (!current) return {};

  std::vector<std::unique_ptr<XmlNode>> collected;
  // The first segment stands for the document element and is never compared with its name, so a
  // one-segment path yields the document element itself.
  if (segments.size() == 1) {
    collected.push_back(std::move(current));
  } else {
    // Each intermediate segment takes the first child with that name, and a missing one empties
    // the whole result.
    for (std::size_t level = 1; level + 1 < segments.size(); ++level) {
      std::unique_ptr<XmlNode> next;
      for (auto& child : current->ChildElements()) {
        if (child->Name() == segments[level]) {
          next = std::move(child);
          break;
        }
      }
      if (!next) return {};
      current = std::move(next);
    }
    std::vector<std::unique_ptr<XmlNode>> children = current->ChildElements();
    // Every child named by the last segment is collected in reverse document order, so the joined
    // items list the last match first.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      if ((*child)->Name() == segments.back()) collected.push_back(std::move(*child));
    }
  }

  std::vector<std::string> items;
  for (const auto& element : collected) {
    // Without an attribute, the element text is used with its line breaks marked; with one, an
    // element lacking that attribute adds no item.
    if (attribute.empty()) {
      items.push_back(LineBreaksToMarker(element->Text()));
    } else if (auto value = element->Attribute(attribute)) {
      items.push_back(std::move(*value));
    }
  }
  return Join(items);
}

std::string XPathQueryResult(XmlDocument& document, std::string_view query, XPathResultKind kind) {
  std::unique_ptr<XmlNode> current = document.DocumentElement();
  const std::vector<std::string> expressions = SplitXPathQuery(query);
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    if (!current) return {};
    auto selected = current->SelectNodes(expressions[i]);
    if (!selected) return {};
    if (i + 1 == expressions.size()) {
      std::vector<std::string> items;
      items.reserve(selected->size());
      for (const auto& node : *selected) items.push_back(NodeText(*node, kind));
      return Join(items);
    }
    // An empty selection ends the chain, and the next expression then returns an empty result.
    current = selected->empty() ? nullptr : std::move(selected->front());
  }
  return {};
}

}  // namespace vantrel::script
