/*
 * Validates and rewrites archive entry names into "\"-joined relative paths, and folds ASCII case
 * for name matching.
 */
#include "vantrel/archive/entry_path.h"

namespace vantrel::archive {
namespace {

bool OnlyDotsAndBlanks(std::string_view part) {
  for (char c : part) {
    if (c != '.' && c != ' ') return false;
  }
  return true;
}

}  // namespace

std::optional<EntryPath> NormaliseEntryPath(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
  EntryPath result;
  result.isDirectory = name.back() == '/' || name.back() == '\\';
  std::size_t start = 0;
  // The <= bound visits the empty part after a trailing separator; e.g. "a//b/" splits into "a",
  // "", "b", "" and yields "a\b" as a directory.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    start = end + 1;
    for (char c : part) {
      if (static_cast<unsigned char>(c) < 0x20 || c == ':') return std::nullopt;
    }
    if (part.empty() || part == ".") continue;
    // Rejects "..", "...", " " and ". " alike.
    if (OnlyDotsAndBlanks(part)) return std::nullopt;
    if (!result.path.empty()) result.path += '\\';
    result.path += part;
  }
  if (result.path.empty()) return std::nullopt;
  return result;
}

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace vantrel::archive
