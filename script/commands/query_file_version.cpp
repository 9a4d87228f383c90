#include "vantrel/script/commands/query_file_version.h"

#include <charconv>

namespace vantrel::script {

std::string FormatVersion(const FourPartVersion& version) {
  std::string text;
  for (std::size_t i = 0; i < version.parts.size(); ++i) {
    if (i != 0) text += '.';
    text += std::to_string(version.parts[i]);
  }
  return text;
}

std::optional<FourPartVersion> ParseVersionText(std::string_view text) noexcept {
  FourPartVersion version;
  std::size_t index = 0;
  while (index < version.parts.size()) {
    const std::size_t dot = text.find('.');
    std::string_view number = text.substr(0, dot);
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
    if (!number.empty()) {
      const char* end = number.data() + number.size();
      const auto [stop, error] = std::from_chars(number.data(), end, version.parts[index]);
      if (error != std::errc() || stop != end) return std::nullopt;
    }
    ++index;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return version;
}

}  // namespace vantrel::script
