/*
 * String-only helpers for backslash paths that never touch the file system. Each result is a view
 * into the argument, so it lives only as long as the caller's text. Parent and IsRoot bound the
 * upward walks that create and remove folders, IsBelow keeps removal under a given top, and
 * IsPlainFullPath rejects text that does not fix where a path leads.
 */
#include "undo_log_paths.h"

#include <algorithm>

#include "vantrel/script/ascii.h"

namespace vantrel::native::undo_paths {

// Strips every trailing backslash, so "C:\" becomes "C:" and a path made only of backslashes
// becomes empty.
std::string_view WithoutTrailingBackslashes(std::string_view path) noexcept {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

std::string_view FolderPart(std::string_view path) noexcept {
  const std::size_t slash = path.rfind('\\');
  // Example: "C:\a\log" gives "C:\a\", and "log" gives empty.
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// Example: "C:\a\b\" gives "C:\a", "C:\a" gives "C:", and both "C:" and "\a" give nullopt.
std::optional<std::string_view> Parent(std::string_view path) noexcept {
  path = WithoutTrailingBackslashes(path);
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view parent = WithoutTrailingBackslashes(path.substr(0, slash));
  if (parent.empty()) return std::nullopt;
  return parent;
}

bool IsRoot(std::string_view folder) noexcept {
  if (folder.size() >= 2 && folder[0] == '\\' && folder[1] == '\\') {
    // UNC: "\\server" and "\\server\share" are roots, anything deeper is not.
    const std::string_view rest = WithoutTrailingBackslashes(folder.substr(2));
    const std::size_t slash = rest.find('\\');
    // Example: "\\srv\share" leaves "srv\share" with one separator and is a root; "\\srv\share\x"
    // has two and is not.
    return slash == std::string_view::npos || rest.find('\\', slash + 1) == std::string_view::npos;
  }
  folder = WithoutTrailingBackslashes(folder);
  return folder.empty() || (folder.size() == 2 && folder[1] == ':');
}

bool IsPlainFullPath(std::string_view path) noexcept {
  const bool drive = path.size() >= 3 && script::AsciiLower(path[0]) >= 'a' && script::AsciiLower(path[0]) <= 'z' &&
                     path[1] == ':' && path[2] == '\\';
  const bool unc = path.size() >= 3 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\';
  if (!drive && !unc) return false;
  std::size_t start = unc ? 2 : 3;
  // Another separator, a stream name, a device or wildcard prefix ("\\?\", "\\.\"): the text
  // would not say where the path leads.
  if (path.find_first_of("/:*?\"<>|", start) != std::string_view::npos) return false;
  // Using <= also checks the empty part after a trailing backslash; end + 1 then passes the size
  // and ends the loop.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part == "." || part == "..") return false;
    // Windows drops trailing dots and blanks of a component, so "..." or ".. " reach the parent.
    if (!part.empty() && part.find_first_not_of(". ") == std::string_view::npos) return false;
    start = end + 1;
  }
  return true;
}

bool IsBelow(std::string_view path, std::string_view folder) noexcept {
  folder = WithoutTrailingBackslashes(folder);
  path = WithoutTrailingBackslashes(path);
  // Example: with folder "C:\a", the path "C:\ab" fails the separator check and "C:\a" fails the
  // length check.
  if (folder.empty() || path.size() <= folder.size() + 1) return false;
  return script::IEquals(path.substr(0, folder.size()), folder) && path[folder.size()] == '\\';
}

}  // namespace vantrel::native::undo_paths
