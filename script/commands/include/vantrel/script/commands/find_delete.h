#pragma once
// "Delete Files Recursive": the paths it refuses and its delete passes.
//
// The command empties a folder tree of what matches a mask and removes the sub-folders that end up
// empty. It is applied at once and never undone, so it refuses every path whose folder is not a
// plain, fully qualified folder below a root: an empty path, a path without a folder ("*.*"), a
// path relative to a current folder ("temp\*.*", "\temp\*.*", "C:temp\*.*"), and a drive or share
// root ("C:\*.*", "\\server\share\*", also when "." or ".." lead there).
//
// Links inside the tree are never followed (see find_listing.h): a link to a folder is removed as
// a link, never through it, and a link is never given normal attributes (that would change what it
// points at).

#include <optional>
#include <string>
#include <string_view>

#include "vantrel/script/commands/find_file_system.h"

namespace vantrel::script {

// Length of the root of a fully qualified path: "C:\" 3, "\\server\share\" (and "\\server\share"
// at the end) up to and including the share's separator, "\\?\C:\", "\\.\C:\" and
// "\\?\UNC\server\share\" likewise. nullopt when the path is not fully qualified.
std::optional<std::size_t> RootLength(std::string_view path) noexcept;

// Why "Delete Files Recursive" must leave the path (as path-cleaned from its parameter) alone, or
// nullopt when it may go ahead. system resolves the folder's "." and "..".
std::optional<std::string> DeleteRefusal(FileSearchSystem& system, std::string_view path);

struct DeleteSummary {
  std::size_t passes = 0;  // listings after the first
  std::size_t left = 0;    // entries still there after the last pass
};

// The delete passes over path (the folder split off as by SplitFolderAndMask, with its mask): list
// with sub-folders searched and folders listed; from the last entry to the first give it normal
// attributes and remove it as a file; from the last to the first remove it as an empty folder;
// list again and repeat while the number of entries changes. Failures leave the entry in place.
// Does not check DeleteRefusal.
DeleteSummary DeleteFilesRecursive(FileSearchSystem& system, std::string_view path);

}  // namespace vantrel::script
