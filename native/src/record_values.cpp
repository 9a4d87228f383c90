/*
 * Reads a change record's values by position with empty fallbacks, parses integers and flags from
 * them, and offers small path tests used while applying records.
 */
#include "record_values.h"

#include <charconv>
#include <stdexcept>

#include "vantrel/native/apply_operations.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::native {

std::string ValueAt(const std::vector<std::string>& values, std::size_t i) {
  return i < values.size() ? values[i] : std::string();
}

bool FlagAt(const std::vector<std::string>& values, std::size_t i) { return script::IsTrue(ValueAt(values, i)); }

// Spaces and one leading plus sign are stripped; e.g. " +42 " gives 42. An empty value, "4x", or a
// value outside the int64 range throws invalid_argument naming the text and what.
std::int64_t IntegerAt(const std::vector<std::string>& values, std::size_t i, std::string_view what) {
  const std::string text = ValueAt(values, i);
  std::string_view digits = text;
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    throw std::invalid_argument("'" + text + "' is not a valid integer value (" + std::string(what) + ")");
  }
  return number;
}

std::string WithBackslash(std::string_view folder) {
  std::string text(folder);
  // An empty folder stays empty rather than becoming a lone backslash.
  if (!text.empty() && text.back() != '\\') text += '\\';
  return text;
}

std::string_view FileNamePart(std::string_view path) noexcept {
  // Backslash, slash and colon all end the folder part, so "C:a.txt" gives "a.txt".
  const std::size_t slash = path.find_last_of("\\/:");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool ContainsWildcard(std::string_view text) noexcept { return text.find_first_of("?*") != std::string_view::npos; }

bool FolderExists(Machine& machine, std::string_view folder) {
  std::string_view bare = folder;
  while (bare.size() > 3 && bare.back() == '\\') bare.remove_suffix(1);
  const auto info = machine.GetFileInfo(bare);
  return info && info->directory;
}

}  // namespace vantrel::native
