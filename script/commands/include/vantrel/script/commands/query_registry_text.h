#pragma once
// How "Read Registry" and "Check Registry" turn a registry value into script text, and the markers
// they give instead of a value.

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::script {

inline constexpr std::string_view kRegistryNoKey = "NO$KEY";
inline constexpr std::string_view kRegistryNoValue = "NO$VALUE";
inline constexpr std::string_view kRegistryReadError = "READ$ERROR";
inline constexpr std::string_view kRegistryUnknownType = "UNKNOWN$TYPE";
inline constexpr std::string_view kRegistryBinaryValue = "BINARY$VALUE";

// Value types as Windows numbers them (REG_SZ ...).
namespace registry_type {
inline constexpr std::uint32_t kString = 1;
inline constexpr std::uint32_t kExpandString = 2;
inline constexpr std::uint32_t kBinary = 3;
inline constexpr std::uint32_t kDword = 4;
inline constexpr std::uint32_t kMultiString = 7;
}  // namespace registry_type

// The text of a value of the given type and data, as it was stored:
// - string and expandable string: the text up to its terminating zero, environment references
//   left as they are;
// - 32-bit number: unsigned decimal ("READ$ERROR" when the data is not four bytes);
// - binary: every byte as two upper-case hexadecimal digits, no separators;
// - multi-string: the strings joined with "$NEWLINE$";
// - every other type (64-bit numbers, links, resource lists, none) cannot be read as a
//   multi-string: "UNKNOWN$TYPE".
std::string RegistryValueText(std::uint32_t type, std::string_view data);

// The key path as the registry takes it: one leading backslash (a path written from the root) and
// any trailing backslashes removed.
std::string_view RegistryKeyPath(std::string_view key) noexcept;

// "Read Registry" stores the empty text in place of any of the markers above.
std::string_view WithoutRegistryMarker(std::string_view result) noexcept;

}  // namespace vantrel::script
