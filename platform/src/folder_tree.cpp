/*
 * Creates a folder together with any missing parents, and removes a folder tree by emptying it and
 * then deleting it. Removal is best effort: single deletions are not checked, and RemoveFolderTree
 * judges success only by whether the folder is gone afterwards. Both functions first trim trailing
 * separators, so "C:\a\" and "C:\a" behave the same.
 */
#include "vantrel/platform/folder_tree.h"

#include <windows.h>

#include "vantrel/platform/unique_resource.h"
#include "vantrel/platform/win32_error.h"

namespace vantrel::platform {

namespace {

// Paths of three characters or fewer are kept whole, so a root such as "C:\" keeps its separator.
// For example, "C:\a\\" becomes "C:\a".
std::string WithoutTrailingSeparator(std::string path) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

bool IsFolder(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void EmptyFolder(const std::string& folder) noexcept {
  WIN32_FIND_DATAA entry{};
  UniqueFindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &entry));
  if (!find) return;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "\\" + name;
    // Only attributes that stop a deletion need clearing; resetting the others would cost a call
    // per file for nothing.
    constexpr DWORD kBlocking = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    // The attributes are cleared for both files and folders, before either kind is deleted.
    if ((entry.dwFileAttributes & kBlocking) != 0) ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      ::DeleteFileA(path.c_str());
    } else {
      // A reparse point such as a junction is removed itself, not entered, so nothing outside the
      // tree is emptied through it.
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) EmptyFolder(path);
      ::RemoveDirectoryA(path.c_str());
    }
  } while (::FindNextFileA(find.get(), &entry));
}

}  // namespace

void CreateFolderTree(const std::string& rawPath) {
  const std::string path = WithoutTrailingSeparator(rawPath);
  // An existing folder returns at once. Otherwise the parents are created first, from the top
  // down, through the recursion below.
  if (path.empty() || IsFolder(path)) return;
  const std::size_t separator = path.find_last_of("\\/");
  if (separator != std::string::npos && separator > 0) {
    const std::string parent = path.substr(0, separator);
    // "C:" and "\\server\share" need no creating.
    if (parent.size() > 2 && parent.back() != ':' && !parent.ends_with("\\")) CreateFolderTree(parent);
  }
  if (!::CreateDirectoryA(path.c_str(), nullptr)) {
    const DWORD error = ::GetLastError();
    // Another process may create the folder between the check and this call, and that counts as
    // success. A file of the same name does not count.
    if (error == ERROR_ALREADY_EXISTS && IsFolder(path)) return;
    throw Win32Error("cannot create the folder " + path, error);
  }
}

bool RemoveFolderTree(const std::string& rawPath, int passes) noexcept {
  try {
    const std::string path = WithoutTrailingSeparator(rawPath);
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      // Each pass retries entries that an earlier pass could not delete, such as a folder that was
      // not yet empty. A passes value of 0 or less empties nothing.
      for (int pass = 0; pass < passes; ++pass) EmptyFolder(path);
    }
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryA(path.c_str());
    // Success means the path is gone afterwards. A path that was already missing at the start also
    // returns true.
    return ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
  } catch (...) {
    return false;
  }
}

}  // namespace vantrel::platform
