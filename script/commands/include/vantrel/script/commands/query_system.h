#pragma once
// What the system query commands need from the operating system, behind one interface so that
// their handlers stay portable. The Windows implementation is WindowsQuerySystem
// (vantrel/script/win/query_system_win.h); host tests use a fake.
//
// Texts are 8-bit texts of the system code page. Called on the main thread, inside the file-system
// redirection scope of the command. bitnessMode is the script's mode ("Win32" or "x64"): it picks
// the registry view and the system and program files folders.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/script/commands/query_file_version.h"
#include "vantrel/script/commands/query_folder_table.h"
#include "vantrel/script/commands/query_system_settings.h"

namespace vantrel::script {

// One registry value as read: the raw data and its type, or why there is none.
struct RegistryRead {
  enum class Status { kFound, kNoKey, kNoValue, kReadError };
  Status status = Status::kNoKey;
  std::uint32_t type = 0;
  std::string data;
};

// An element or other node of a parsed XML document. Texts are in the system code page.
class XmlNode {
 public:
  virtual ~XmlNode() = default;
  virtual std::string Name() = 0;
  // The child elements in document order.
  virtual std::vector<std::unique_ptr<XmlNode>> ChildElements() = 0;
  // nullopt when the element has no such attribute.
  virtual std::optional<std::string> Attribute(const std::string& name) = 0;
  // The node's XML markup, its value (empty for elements) and its text (its own and its
  // descendants' character data).
  virtual std::string Markup() = 0;
  virtual std::string Value() = 0;
  virtual std::string Text() = 0;
  // The nodes an XPath expression selects relative to this node, in document order; nullopt when
  // the expression is not valid.
  virtual std::optional<std::vector<std::unique_ptr<XmlNode>>> SelectNodes(const std::string& expression) = 0;
};

class XmlDocument {
 public:
  virtual ~XmlDocument() = default;
  // nullptr for a document without element.
  virtual std::unique_ptr<XmlNode> DocumentElement() = 0;
};

struct DiskSpace {
  std::uint64_t availableToCaller = 0;
  std::uint64_t total = 0;
};

class QuerySystem {
 public:
  virtual ~QuerySystem() = default;

  // root: 0 HKEY_CLASSES_ROOT, 1 HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE, 3 HKEY_USERS,
  // 4 HKEY_CURRENT_CONFIG. The empty name reads the key's default value.
  virtual RegistryRead ReadRegistryValue(int root, const std::string& key, const std::string& name,
                                         std::string_view bitnessMode) = 0;

  // Whether path names an existing file (not a folder).
  virtual bool FileExists(const std::string& path) = 0;
  // The file parsed as XML, without reaching out for external entities or document type
  // definitions; nullptr when it cannot be read or parsed.
  virtual std::unique_ptr<XmlDocument> LoadXml(const std::string& path) = 0;

  // The four numbers of the file's version resource; nullopt when the file or resource is missing.
  virtual std::optional<FourPartVersion> FileVersion(const std::string& path) = 0;
  // The volume of path; nullopt when the system cannot tell.
  virtual std::optional<DiskSpace> DiskSpaceOf(const std::string& path) = 0;

  // Facts about the machine for one command; each is read on first use.
  virtual std::unique_ptr<SystemFacts> Facts(std::string_view bitnessMode) = 0;
  // The folder, without any guarantee of a trailing backslash; empty when the system has none.
  // Never called for FolderSource::None.
  virtual std::string FolderPath(const FolderLocation& folder, std::string_view bitnessMode) = 0;
};

}  // namespace vantrel::script
