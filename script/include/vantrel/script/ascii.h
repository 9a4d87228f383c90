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
bool IEquals(std::string_view a, std::string_view b) noexcept;
bool IStartsWith(std::string_view text, std::string_view prefix) noexcept;
// Position of the first case-insensitive occurrence of needle at or after from, or npos.
std::size_t IFind(std::string_view text, std::string_view needle, std::size_t from = 0) noexcept;

// Hash and equality for case-insensitive hashed containers.
struct IHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept;
};
struct IEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return IEquals(a, b); }
};

}  // namespace vantrel::script
