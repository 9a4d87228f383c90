// XML documents for the two XML queries through the system's XML document object (MSXML 6.0,
// else 3.0), with XPath as the selection language.
//
// The files come from the machine, so the parser is kept from reaching out: no document type
// definitions (where the version knows the property), no external entities or schemas resolved,
// no validation.

#include <windows.h>
#include <msxml2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "query_win_parts.h"
#include "vantrel/platform/ansi_text.h"
#include "vantrel/platform/com_apartment.h"
#include "vantrel/platform/com_ptr.h"
#include "vantrel/platform/com_values.h"

namespace vantrel::script::query_win {

namespace {

using platform::AnsiFromWide;
using platform::ComApartment;
using platform::ComPtr;
using platform::MakeBstr;
using platform::UniqueBstr;
using platform::UniqueVariant;
using platform::WideFromAnsi;

// mingw's msxml2.h declares these interfaces but not the identifiers of the 6.0 classes, nor
// linkable interface identifiers.
constexpr CLSID kDomDocument60 = {0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
constexpr CLSID kDomDocument30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};
constexpr IID kIXMLDOMDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
constexpr IID kIXMLDOMElement = {0x2933bf86, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// The text a BSTR-returning getter gives; empty when it fails.
template <typename Getter>
std::string TextOf(Getter get) {
  UniqueBstr text;
  if (FAILED(get(text.put()))) return {};
  return AnsiFromWide(platform::BstrText(text.get()));
}

class MsxmlNode final : public XmlNode {
 public:
  MsxmlNode(std::shared_ptr<ComApartment> apartment, ComPtr<IXMLDOMNode> node)
      : apartment_(std::move(apartment)), node_(std::move(node)) {}

  std::string Name() override {
    return TextOf([this](BSTR* out) { return node_->get_nodeName(out); });
  }

  std::vector<std::unique_ptr<XmlNode>> ChildElements() override {
    std::vector<std::unique_ptr<XmlNode>> elements;
    ComPtr<IXMLDOMNodeList> children;
    if (FAILED(node_->get_childNodes(children.put())) || !children) return elements;
    for (auto& child : Items(*children)) {
      DOMNodeType type = NODE_INVALID;
      if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT) {
        elements.push_back(std::make_unique<MsxmlNode>(apartment_, std::move(child)));
      }
    }
    return elements;
  }

  std::optional<std::string> Attribute(const std::string& name) override {
    const ComPtr<IXMLDOMElement> element = node_.As<IXMLDOMElement>(kIXMLDOMElement);
    if (!element) return std::nullopt;
    UniqueVariant value;
    const UniqueBstr attribute = MakeBstr(WideFromAnsi(name));
    if (element->getAttribute(attribute.get(), value.put()) != S_OK || value.get().vt != VT_BSTR) return std::nullopt;
    return AnsiFromWide(platform::BstrText(value.get().bstrVal));
  }

  std::string Markup() override {
    return TextOf([this](BSTR* out) { return node_->get_xml(out); });
  }

  std::string Value() override {
    UniqueVariant value;
    if (FAILED(node_->get_nodeValue(value.put())) || value.get().vt != VT_BSTR) return {};
    return AnsiFromWide(platform::BstrText(value.get().bstrVal));
  }

  std::string Text() override {
    return TextOf([this](BSTR* out) { return node_->get_text(out); });
  }

  std::optional<std::vector<std::unique_ptr<XmlNode>>> SelectNodes(const std::string& expression) override {
    ComPtr<IXMLDOMNodeList> list;
    const UniqueBstr query = MakeBstr(WideFromAnsi(expression));
    if (FAILED(node_->selectNodes(query.get(), list.put())) || !list) return std::nullopt;
    std::vector<std::unique_ptr<XmlNode>> nodes;
    for (auto& node : Items(*list)) nodes.push_back(std::make_unique<MsxmlNode>(apartment_, std::move(node)));
    return nodes;
  }

 private:
  static std::vector<ComPtr<IXMLDOMNode>> Items(IXMLDOMNodeList& list) {
    std::vector<ComPtr<IXMLDOMNode>> items;
    long count = 0;
    if (FAILED(list.get_length(&count))) return items;
    for (long i = 0; i < count; ++i) {
      ComPtr<IXMLDOMNode> item;
      if (SUCCEEDED(list.get_item(i, item.put())) && item) items.push_back(std::move(item));
    }
    return items;
  }

  // Declared first, so that it ends after the node it holds the thread's COM for.
  std::shared_ptr<ComApartment> apartment_;
  ComPtr<IXMLDOMNode> node_;
};

class MsxmlDocument final : public XmlDocument {
 public:
  MsxmlDocument(std::shared_ptr<ComApartment> apartment, ComPtr<IXMLDOMDocument2> document)
      : apartment_(std::move(apartment)), document_(std::move(document)) {}

  std::unique_ptr<XmlNode> DocumentElement() override {
    ComPtr<IXMLDOMElement> element;
    if (document_->get_documentElement(element.put()) != S_OK || !element) return nullptr;
    return std::make_unique<MsxmlNode>(apartment_, ComPtr<IXMLDOMNode>(element.release()));
  }

 private:
  std::shared_ptr<ComApartment> apartment_;  // ends after the document
  ComPtr<IXMLDOMDocument2> document_;
};

HRESULT SetProperty(IXMLDOMDocument2& document, const wchar_t* name, UniqueVariant& value) {
  const UniqueBstr property = MakeBstr(name);
  return document.setProperty(property.get(), value.get());
}

ComPtr<IXMLDOMDocument2> NewDocument() {
  ComPtr<IXMLDOMDocument2> document;
  for (const CLSID& type : {kDomDocument60, kDomDocument30}) {
    if (SUCCEEDED(::CoCreateInstance(type, nullptr, CLSCTX_INPROC_SERVER, kIXMLDOMDocument2, document.put_void())) &&
        document) {
      break;
    }
  }
  return document;
}

}  // namespace

std::unique_ptr<XmlDocument> LoadXmlDocument(const std::string& path) {
  auto apartment = std::make_shared<ComApartment>();
  if (!apartment->Usable()) return nullptr;
  ComPtr<IXMLDOMDocument2> document = NewDocument();
  if (!document) return nullptr;

  document->put_async(VARIANT_FALSE);
  document->put_validateOnParse(VARIANT_FALSE);
  document->put_resolveExternals(VARIANT_FALSE);
  UniqueVariant value;
  value.SetBool(true);
  // Known to 6.0 (where it is already the default) and to later releases of 3.0.
  SetProperty(*document, L"ProhibitDTD", value);
  // 3.0 selects with its older pattern language unless told; queries are XPath.
  value.SetText(L"XPath");
  if (FAILED(SetProperty(*document, L"SelectionLanguage", value))) return nullptr;

  UniqueVariant source;
  source.SetText(WideFromAnsi(path));
  VARIANT_BOOL loaded = VARIANT_FALSE;
  if (document->load(source.get(), &loaded) != S_OK || loaded != VARIANT_TRUE) return nullptr;
  return std::make_unique<MsxmlDocument>(std::move(apartment), std::move(document));
}

}  // namespace vantrel::script::query_win
