/*
 * Turns raw registry value data into the text the registry commands return, and normalises key
 * paths and marker results.
 */
#include "vantrel/script/commands/query_registry_text.h"

namespace vantrel::script {

namespace {

std::string_view UpToZero(std::string_view data) noexcept { return data.substr(0, data.find('\0')); }

std::string HexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

// The list ends at its first empty string (the double zero) or at the end of the data when the
// writer left the terminators out.
std::string MultiStringText(std::string_view data) {
  std::string text;
  bool first = true;
  while (!data.empty()) {
    const std::string_view item = UpToZero(data);
    if (item.empty()) break;
    if (!first) text += "$NEWLINE$";
    text += item;
    first = false;
    // Skips the item and its terminating zero; an unterminated last item empties data and ends the
    // loop. "a\0b\0\0" gives "a$NEWLINE$b".
    data.remove_prefix(item.size() < data.size() ? item.size() + 1 : item.size());
  }
  return text;
}

}  // namespace

std::string RegistryValueText(std::uint32_t type, std::string_view data) {
  switch (type) {
    case registry_type::kString:
    case registry_type::kExpandString:
      return std::string(UpToZero(data));
    case registry_type::kDword: {
      // Only exactly four bytes count as a DWORD. They are read little-endian, so bytes 2C 01 00
      // 00 give 300.
      if (data.size() != 4) return std::string(kRegistryReadError);
      std::uint32_t value = 0;
      for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
      return std::to_string(value);
    }
    case registry_type::kBinary:
      // Two upper-case hex digits per byte, so bytes 0A FF give "0AFF".
      return HexText(data);
    case registry_type::kMultiString:
      return MultiStringText(data);
    default:
      return std::string(kRegistryUnknownType);
  }
}

std::string_view RegistryKeyPath(std::string_view key) noexcept {
  // Drops one leading backslash and every trailing one, so "\Software\X\\" becomes "Software\X".
  if (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  return key;
}

std::string_view WithoutRegistryMarker(std::string_view result) noexcept {
  for (const std::string_view marker :
       {kRegistryReadError, kRegistryNoKey, kRegistryNoValue, kRegistryUnknownType, kRegistryBinaryValue}) {
    // Only an exact match with a marker is cleared; text that merely contains one is kept.
    if (result == marker) return {};
  }
  return result;
}

}  // namespace vantrel::script
