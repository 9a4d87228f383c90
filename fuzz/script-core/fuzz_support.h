#pragma once
// Shared pieces of the script-core fuzz targets.

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::script::fuzzing {

inline void Require(bool condition) {
  if (!condition) std::abort();
}

// Splits the input at line feeds into at most maxParts parts; the last part keeps the rest.
inline std::vector<std::string_view> SplitLines(std::string_view text, std::size_t maxParts) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < maxParts) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) break;
    parts.push_back(text.substr(0, lf));
    text.remove_prefix(lf + 1);
  }
  parts.push_back(text);
  parts.resize(maxParts);
  return parts;
}

}  // namespace vantrel::script::fuzzing
