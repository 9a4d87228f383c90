#pragma once
// Identifiers that the builder derives when the source does not give them. They are name-based
// GUIDs (version 5) of the source content, so rebuilding an unchanged source gives the same
// identifiers, and editing one command changes only that command's identifier:
//
//   product code  = from the title and the company
//   revision code = from the product code and the version
//   command id    = from the product code, the command's name and parameters, and how many
//                   earlier commands have exactly the same name and parameters
//
// The printer uses the same derivations to leave out identifiers a rebuild would reproduce.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vantrel::authoring {

using GuidBytes = std::array<std::uint8_t, 16>;

// Version 5 GUID of name in the namespace, in registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// upper case. The namespace bytes are in the usual big-endian text order.
std::string NameBasedGuid(const GuidBytes& nameSpace, std::string_view name);

// Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (either case); nullopt for anything else.
std::optional<GuidBytes> ParseRegistryGuid(std::string_view text);
inline bool IsRegistryGuid(std::string_view text) { return ParseRegistryGuid(text).has_value(); }

std::string DeriveProductCode(std::string_view title, std::string_view company);
std::string DeriveRevisionCode(std::string_view productCode, std::string_view version);

// The command header (eight upper-case hex digits) that names a command's group in the native file
// table, from the command's id (compared without regard to case). attempt > 0 gives the alternatives
// the builder moves to when a header would equal a line already in the header or file table.
std::string DeriveCommandHeader(std::string_view commandId, int attempt = 0);

// Derives the identifiers of a script's commands in order.
class CommandIdDeriver {
 public:
  explicit CommandIdDeriver(std::string_view productCode) : productCode_(productCode) {}
  std::string Next(std::string_view name, std::span<const std::string> parameters);

 private:
  std::string productCode_;
  std::unordered_map<std::string, int> seen_;  // content key -> commands with that content so far
};

}  // namespace vantrel::authoring
