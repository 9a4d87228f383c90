/*
 * Case-insensitive ASCII string helpers built on the single-character AsciiLower, AsciiUpper and
 * IEquals: whole-string case conversion, a prefix test and a substring search.
 */
#include "vantrel/script/ascii.h"

namespace vantrel::script {

std::string AsciiToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string AsciiToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

bool IStartsWith(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() && IEquals(text.substr(0, prefix.size()), prefix);
}

std::size_t IFind(std::string_view text, std::string_view needle, std::size_t from) noexcept {
  // An empty needle matches at from itself, or nowhere when from lies past the end; otherwise each
  // candidate start is screened by its first lowered character before the full comparison.
  if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
  if (needle.size() > text.size()) return std::string_view::npos;
  const char first = AsciiLower(needle[0]);
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (AsciiLower(text[i]) == first && IEquals(text.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

}  // namespace vantrel::script
