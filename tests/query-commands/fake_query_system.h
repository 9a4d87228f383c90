/*
 * Gives query-command tests a QuerySystem with no operating system behind it. FakeQuerySystem
 * answers each call from public maps and fields that the test fills, and records calls for later
 * assertions: registry arguments, XML load and folder-lookup counts, and the bitness modes of
 * facts requests. XML answers come from FakeElement trees, usually built by FakeElementsFromXml
 * and wrapped in FakeXmlDocument and FakeXmlNode. Each call first runs the onCall hook. Facts
 * hands out a copy of the facts as they stand at that moment.
 */
#pragma once
// A QuerySystem without an operating system: answers set by the test, calls recorded.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/script/commands/query_system.h"

namespace vantrel::script::testing {

// Every fact a plain field; the defaults describe a 64-bit Windows 7 workstation.
struct FakeFacts final : SystemFacts {
  bool administrator = true;
  // 4096 shifted left by 20 is 4096 MiB, that is 4 GiB in bytes.
  std::uint64_t memory = std::uint64_t{4096} << 20;
  ScreenFacts screen{1280, 1024, 32, 96};
  OsVersion version{OsPlatform::WindowsNt, 6, 1, 7601, "Service Pack 1", 1, true};
  std::optional<std::uint32_t> uiLanguage = 1033;
  std::map<std::uint32_t, std::string> languageNames{{1033, "English (United States)"}};
  std::string owner = "Owner";
  std::string organization = "Organization";
  std::optional<FourPartVersion> shellBrowser = FourPartVersion{{6, 1, 7601, 17514}};
  // Empty by default, so WebServerVersion reports no server unless a test sets one.
  std::optional<VersionPair> webServer;
  std::string userName = "user";
  std::string computerName = "COMPUTER";
  std::string userDomain = "DOMAIN";
  std::string privilege = "ADMIN";
  bool windows64 = true;
  bool tablet = false;
  bool mediaCenter = false;
  bool vmware = false;
  bool virtualPc = false;
  std::optional<std::string> internetExplorer = "9.0.8112.16421";
  std::string baseBoard = "Contoso Board 1";
  ProcessorArchitecture architecture = ProcessorArchitecture::Amd64;
  bool elevated = true;

  bool IsAdministrator() override { return administrator; }
  std::uint64_t TotalPhysicalMemory() override { return memory; }
  ScreenFacts Screen() override { return screen; }
  OsVersion Version() override { return version; }
  std::optional<std::uint32_t> UiLanguage() override { return uiLanguage; }
  // An unknown language gives an empty name, not an error.
  std::string LanguageName(std::uint32_t language) override {
    const auto it = languageNames.find(language);
    return it == languageNames.end() ? std::string() : it->second;
  }
  std::string RegisteredOwner() override { return owner; }
  std::string RegisteredOrganization() override { return organization; }
  std::optional<FourPartVersion> ShellBrowserVersion() override { return shellBrowser; }
  std::optional<VersionPair> WebServerVersion() override { return webServer; }
  // Names the host it was asked about, so tests see which host reached it.
  std::string WebServerAnonymousUser(std::string_view host) override { return "IUSR_" + std::string(host); }
  std::string UserName() override { return userName; }
  std::string ComputerName() override { return computerName; }
  std::string UserDomain() override { return userDomain; }
  std::string PrivilegeLevel() override { return privilege; }
  bool IsWindows64Bit() override { return windows64; }
  bool IsTabletPc() override { return tablet; }
  bool IsMediaCenter() override { return mediaCenter; }
  bool UnderVmware() override { return vmware; }
  bool UnderVirtualPc() override { return virtualPc; }
  std::optional<std::string> InternetExplorerVersion() override { return internetExplorer; }
  std::string BaseBoard() override { return baseBoard; }
  ProcessorArchitecture Architecture() override { return architecture; }
  bool IsElevated() override { return elevated; }
};

// An XML element of a fake document. SelectNodes understands a tiny language of its own: a child
// name selects the children of that name, "*" all children, "@name" the attribute node, and a text
// starting with "!" is invalid.
struct FakeElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  // All non-blank character data inside the element, appended in order.
  std::string text;
  // Shared, so the nodes handed out and the tree point at the same elements.
  std::vector<std::shared_ptr<FakeElement>> children;
};

// Reads the plain XML the tests write (a declaration, comments, elements with double-quoted
// attributes, character data without references) into a tree of fake elements, with XML's line-end
// handling (CR LF and a lone CR become LF). Character data of blanks and line breaks only is
// dropped, as the system's parser does by default. nullptr for a text without element.
inline std::shared_ptr<FakeElement> FakeElementsFromXml(std::string_view xml) {
  // XML line-end handling: "a\r\nb" and "a\rb" both become "a\nb".
  std::string text;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    if (xml[i] != '\r') {
      text += xml[i];
    } else if (i + 1 == xml.size() || xml[i + 1] != '\n') {
      text += '\n';
    }
  }
  // Throws when a closing marker is missing, so input the fake cannot read fails loudly instead of
  // being half-read.
  const auto find = [&text](std::string_view what, std::size_t from) {
    const std::size_t at = text.find(what, from);
    if (at == std::string::npos) throw std::logic_error("the fake cannot read this XML: " + text);
    return at;
  };
  constexpr std::string_view kBlanks = " \t\n";
  std::shared_ptr<FakeElement> root;
  std::vector<std::shared_ptr<FakeElement>> open;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      // A text run goes up to the next '<' or to the end of the input.
      const std::size_t end = std::min(text.find('<', i), text.size());
      const std::string chunk = text.substr(i, end - i);
      // Runs of only blanks and line breaks are dropped. Other runs are appended whole,
      // surrounding blanks included. Text outside any element is dropped.
      if (!open.empty() && chunk.find_first_not_of(kBlanks) != std::string::npos) open.back()->text += chunk;
      i = end;
    } else if (text.compare(i, 4, "<!--") == 0) {
      i = find("-->", i) + 3;
    } else if (text.compare(i, 2, "<?") == 0) {
      i = find("?>", i) + 2;
    } else if (text.compare(i, 2, "</") == 0) {
      // The name in a closing tag is not compared; the tag closes the innermost open element.
      if (open.empty()) throw std::logic_error("the fake cannot read this XML: " + text);
      open.pop_back();
      i = find(">", i) + 1;
    } else {
      const std::size_t close = find(">", i);
      std::string_view tag(text.data() + i + 1, close - i - 1);
      // A tag ending in "/" is self-closing: it is added to the tree but not opened.
      const bool empty = !tag.empty() && tag.back() == '/';
      if (empty) tag.remove_suffix(1);
      auto element = std::make_shared<FakeElement>();
      // The element name runs up to the first blank, or is the whole tag when there are no
      // attributes.
      std::size_t at = std::min(tag.find_first_of(kBlanks), tag.size());
      element->name = std::string(tag.substr(0, at));
      while ((at = tag.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
        // Each attribute must be written name="value". For ` a="1" b="2"` the loop reads a, moves
        // past the closing quote, then reads b.
        const std::size_t equals = tag.find("=\"", at);
        const std::size_t quote = tag.find('"', equals + 2);
        if (equals == std::string_view::npos || quote == std::string_view::npos) {
          throw std::logic_error("the fake cannot read this XML: " + text);
        }
        element->attributes[std::string(tag.substr(at, equals - at))] =
            std::string(tag.substr(equals + 2, quote - equals - 2));
        at = quote + 1;
      }
      // An element with no open parent becomes the root.
      if (open.empty()) {
        root = element;
      } else {
        open.back()->children.push_back(element);
      }
      // Self-closing elements are not pushed, so the children that follow go to the enclosing
      // element.
      if (!empty) open.push_back(element);
      i = close + 1;
    }
  }
  // nullptr when the text held no element.
  return root;
}

class FakeXmlNode final : public XmlNode {
 public:
  // attributeValue is filled only for attribute nodes made by SelectNodes; element nodes keep it
  // empty.
  FakeXmlNode(std::shared_ptr<FakeElement> element, std::string attributeValue = {})
      : element_(std::move(element)), attributeValue_(std::move(attributeValue)) {}

  std::string Name() override { return element_->name; }
  std::vector<std::unique_ptr<XmlNode>> ChildElements() override {
    std::vector<std::unique_ptr<XmlNode>> nodes;
    for (const auto& child : element_->children) nodes.push_back(std::make_unique<FakeXmlNode>(child));
    return nodes;
  }
  std::optional<std::string> Attribute(const std::string& name) override {
    const auto it = element_->attributes.find(name);
    if (it == element_->attributes.end()) return std::nullopt;
    return it->second;
  }
  // Only the opening tag with the element name: no attributes, text or children.
  std::string Markup() override { return "<" + element_->name + ">"; }
  std::string Value() override { return attributeValue_; }
  std::string Text() override { return element_->text; }
  std::optional<std::vector<std::unique_ptr<XmlNode>>> SelectNodes(const std::string& expression) override {
    // A leading '!' stands for an invalid expression, answered with nullopt rather than an empty
    // list.
    if (!expression.empty() && expression.front() == '!') return std::nullopt;
    std::vector<std::unique_ptr<XmlNode>> nodes;
    if (!expression.empty() && expression.front() == '@') {
      // An attribute node is a new element named after the attribute with the value as its text,
      // so Name gives the attribute name and Text and Value give its value. A missing attribute
      // gives an empty list.
      if (auto value = Attribute(expression.substr(1))) {
        auto attribute = std::make_shared<FakeElement>(FakeElement{expression.substr(1), {}, *value, {}});
        nodes.push_back(std::make_unique<FakeXmlNode>(attribute, *value));
      }
      return nodes;
    }
    // Only direct children are matched; there are no paths.
    for (const auto& child : element_->children) {
      if (expression == "*" || child->name == expression) nodes.push_back(std::make_unique<FakeXmlNode>(child));
    }
    return nodes;
  }

 private:
  std::shared_ptr<FakeElement> element_;
  std::string attributeValue_;
};

class FakeXmlDocument final : public XmlDocument {
 public:
  explicit FakeXmlDocument(std::shared_ptr<FakeElement> root) : root_(std::move(root)) {}
  std::unique_ptr<XmlNode> DocumentElement() override {
    // A document built from a null root has no document element.
    if (!root_) return nullptr;
    return std::make_unique<FakeXmlNode>(root_);
  }

 private:
  std::shared_ptr<FakeElement> root_;
};

// The arguments of one ReadRegistryValue call, kept for assertions.
struct RegistryCall {
  int root;
  std::string key;
  std::string name;
  std::string bitnessMode;
};

class FakeQuerySystem final : public QuerySystem {
 public:
  // Answers.
  RegistryRead registryAnswer;
  std::map<std::string, std::shared_ptr<FakeElement>> xmlFiles;  // nullptr: exists but does not parse
  std::map<std::string, FourPartVersion> versions;
  std::map<std::string, DiskSpace> volumes;
  FakeFacts facts;
  std::map<std::pair<int, bool>, std::string> folders;  // (csidl or -source, win32 mode)

  // Calls.
  std::vector<RegistryCall> registryCalls;
  int xmlLoads = 0;
  int folderCalls = 0;
  std::vector<std::string> factsModes;
  // Called at the start of every call (the redirection test looks at the host from there).
  std::function<void()> onCall = [] {};

  RegistryRead ReadRegistryValue(int root, const std::string& key, const std::string& name,
                                 std::string_view bitnessMode) override {
    onCall();
    registryCalls.push_back({root, key, name, std::string(bitnessMode)});
    // Every registry read returns the same answer, whatever it was asked.
    return registryAnswer;
  }
  bool FileExists(const std::string& path) override {
    onCall();
    // A path counts as existing when it is listed in xmlFiles, even with a null tree, or in
    // versions; volumes are not consulted.
    return xmlFiles.count(path) != 0 || versions.count(path) != 0;
  }
  std::unique_ptr<XmlDocument> LoadXml(const std::string& path) override {
    onCall();
    // Counted before the lookup, so failed loads count too.
    ++xmlLoads;
    const auto it = xmlFiles.find(path);
    if (it == xmlFiles.end() || !it->second) return nullptr;
    return std::make_unique<FakeXmlDocument>(it->second);
  }
  std::optional<FourPartVersion> FileVersion(const std::string& path) override {
    onCall();
    const auto it = versions.find(path);
    if (it == versions.end()) return std::nullopt;
    return it->second;
  }
  std::optional<DiskSpace> DiskSpaceOf(const std::string& path) override {
    onCall();
    const auto it = volumes.find(path);
    if (it == volumes.end()) return std::nullopt;
    return it->second;
  }
  std::unique_ptr<SystemFacts> Facts(std::string_view bitnessMode) override {
    onCall();
    factsModes.emplace_back(bitnessMode);
    // The copy is taken when Facts is called, so later changes to facts do not reach an object
    // already handed out.
    return std::make_unique<FakeFacts>(facts);
  }
  std::string FolderPath(const FolderLocation& folder, std::string_view bitnessMode) override {
    onCall();
    ++folderCalls;
    // Shell folders are keyed by their CSIDL, other sources by their enum value negated: a source
    // with value 2 looks up key -2.
    const int key = folder.source == FolderSource::ShellFolder ? folder.csidl : -static_cast<int>(folder.source);
    // The flag is true only for the mode "Win32". A missing entry gives an empty path.
    const auto it = folders.find({key, bitnessMode == "Win32"});
    return it == folders.end() ? std::string() : it->second;
  }
};

}  // namespace vantrel::script::testing
