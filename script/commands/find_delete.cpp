/*
 * Checks a path before a recursive delete, then performs the delete. RootLength measures the root
 * part of a full path: a drive, a share or a device prefix. DeleteRefusal returns a reason to
 * refuse a path that is empty, has no folder, is not full, resolves to a "." or ".." component, or
 * names only a root. DeleteFilesRecursive lists the matches, deletes files and then folders, and
 * lists again, repeating until a pass leaves the count unchanged.
 */
#include "vantrel/script/commands/find_delete.h"

#include <vector>

#include "vantrel/script/ascii.h"
#include "vantrel/script/commands/find_listing.h"

namespace vantrel::script {

namespace {

bool IsSeparator(char c) noexcept { return c == '\\' || c == '/'; }
bool IsDriveLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Position after the component that starts at from and its separator (or the end).
std::optional<std::size_t> AfterComponent(std::string_view path, std::size_t from) noexcept {
  std::size_t end = from;
  while (end < path.size() && !IsSeparator(path[end])) ++end;
  if (end == from) return std::nullopt;  // an empty component: "\\\share", "\\server\\"
  // The separator is counted, so in "\\srv\share", AfterComponent(path, 2) returns 6, the start of
  // "share".
  return end < path.size() ? end + 1 : end;
}

bool StartsWithDrive(std::string_view path) noexcept {
  // The separator is required, so drive-relative forms such as "C:" or "C:a" do not count as a
  // root.
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2]);
}

}  // namespace

std::optional<std::size_t> RootLength(std::string_view path) noexcept {
  // For "C:\x" the root is "C:\", which has length 3.
  if (StartsWithDrive(path)) return 3;
  if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return std::nullopt;
  // "\\?\" and "\\.\": a drive or volume, or "UNC\server\share".
  if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && IsSeparator(path[3])) {
    const std::string_view rest = path.substr(4);
    if (rest.size() >= 4 && IEquals(rest.substr(0, 3), "UNC") && IsSeparator(rest[3])) {
      // Position 8 is just after "\\?\UNC\". The server and then the share are skipped, so
      // "\\?\UNC\s\h\x" gives 12.
      const auto server = AfterComponent(path, 8);
      if (!server) return std::nullopt;
      return AfterComponent(path, *server);
    }
    // For "\\?\C:\x", the component "C:" and its separator are skipped, which gives 7.
    return AfterComponent(path, 4);
  }
  const auto server = AfterComponent(path, 2);
  // A plain UNC path needs a share after the server, so "\\srv" and "\\srv\" have no root.
  if (!server || *server >= path.size()) return std::nullopt;
  return AfterComponent(path, *server);
}

std::optional<std::string> DeleteRefusal(FileSearchSystem& system, std::string_view path) {
  if (path.empty()) return "the path is empty";
  const FolderAndMask parts = SplitFolderAndMask(path);
  if (parts.folder.empty()) return "the path has no folder";
  // The raw folder must already be a full path. Relative folders are refused before any resolution
  // is tried.
  if (!RootLength(parts.folder)) return "the path is not a full path";
  // The search system resolves the folder, and the resolved path must also have a root.
  const std::optional<std::string> full = system.FullPath(parts.folder);
  const std::optional<std::size_t> root = full ? RootLength(*full) : std::nullopt;
  if (!root) return "the folder cannot be resolved to a full path";
  bool below = false;
  std::size_t start = *root;
  // Every component after the root is checked. Empty components left by doubled separators do not
  // count as being below the root.
  while (start < full->size()) {
    std::size_t end = start;
    while (end < full->size() && !IsSeparator((*full)[end])) ++end;
    const std::string_view component = std::string_view(*full).substr(start, end - start);
    // "\\?\" paths are not resolved: a "." or ".." left in one could still lead to the root.
    if (component == "." || component == "..") return "the folder holds \".\" or \"..\"";
    if (!component.empty()) below = true;
    start = end + 1;
  }
  // A resolved folder with nothing after its root, such as "C:\" or "\\srv\share", is refused.
  if (!below) return "the folder is a drive or share root";
  return std::nullopt;
}

DeleteSummary DeleteFilesRecursive(FileSearchSystem& system, std::string_view path) {
  const FolderAndMask parts = SplitFolderAndMask(path);
  const ListingOptions options{true, true};
  DeleteSummary summary;
  std::vector<ListedPath> list = ListFiles(system, parts.folder, parts.mask, options);
  for (;;) {
    const std::size_t count = list.size();
    // Attribute resets and removals are best effort, and their results are ignored. The listing
    // that follows each pass shows what remains.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      // Link entries never get MakeNormal. A link that is not a folder is removed as a file, while
      // a folder link waits for the folder loop.
      if (it->link) {
        if (!it->folder) (void)system.RemoveFile(it->path);
        continue;
      }
      (void)system.MakeNormal(it->path);
      if (!it->folder) (void)system.RemoveFile(it->path);
    }
    // Folders are removed only after every file of this pass, again working from the back of the
    // list.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (it->folder) (void)system.RemoveEmptyFolder(it->path);
    }
    list = ListFiles(system, parts.folder, parts.mask, options);
    ++summary.passes;
    // The loop stops when a pass leaves the entry count unchanged, for example 5 before and 5
    // after. Any different count runs another pass.
    if (list.size() == count) break;
  }
  // left is the number of entries still listed after the last pass. A value of 0 means every match
  // was removed.
  summary.left = list.size();
  return summary;
}

}  // namespace vantrel::script
