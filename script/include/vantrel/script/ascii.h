#pragma once
// ASCII-only case folding. Script names, identifiers and switches are compared this way: the
// 8-bit text of a script is never case-folded by locale.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::script {

constexpr char AsciiLower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) noexcept { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string AsciiToLower(std::string_view text);
std::string AsciiToUpper(std::string_view text);
// Inline: the store compares names on every lookup.
inline bool IEquals(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}
bool IStartsWith(std::string_view text, std::string_view prefix) noexcept;
// Position of the first case-insensitive occurrence of needle at or after from, or npos.
std::size_t IFind(std::string_view text, std::string_view needle, std::size_t from = 0) noexcept;

// Hash and equality for case-insensitive hashed containers.
struct IHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    // FNV-1a over the lower-cased bytes.
    std::size_t h = static_cast<std::size_t>(1469598103934665603ULL);
    for (char c : text) {
      h ^= static_cast<unsigned char>(AsciiLower(c));
      h *= static_cast<std::size_t>(1099511628211ULL);
    }
    return h;
  }
};
struct IEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return IEquals(a, b); }
};

}  // namespace vantrel::script
