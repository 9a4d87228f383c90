#pragma once
// What "Find All Files" and "Delete Files Recursive" need from the operating system, behind one
// interface so that the listing and the delete passes stay portable. The Windows implementation is
// WindowsFileSearchSystem (vantrel/script/win/find_file_system_win.h); host tests use an in-memory
// tree.
//
// Paths are 8-bit texts of the system code page.

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::script {

// Receives the entries of a folder as the system lists them.
class FolderVisitor {
 public:
  virtual ~FolderVisitor() = default;
  // name is valid during the call only. folder: a sub-folder, or a link to one. link: a reparse
  // point (a junction, a symbolic link, a mount point); a link to a folder is listed but never
  // entered, and nothing is done to what it points at.
  virtual void Entry(std::string_view name, bool folder, bool link) = 0;
};

class FileSearchSystem {
 public:
  virtual ~FileSearchSystem() = default;

  // Hands visitor what folder (ending in a separator, or empty for the current folder) holds that
  // matches the wildcard mask, in the order the system lists them; "." and ".." never. A folder
  // that cannot be listed (missing, no access, an empty mask) gives no entries.
  // Called on the search's worker thread and on the main thread; never on both at once.
  virtual void ListFolder(const std::string& folder, std::string_view mask, FolderVisitor& visitor) = 0;

  // The full form of path, with "." and ".." resolved against the current folder; nullopt when it
  // cannot be formed.
  virtual std::optional<std::string> FullPath(const std::string& path) = 0;

  // The delete passes. Each answers whether it succeeded; failures are expected (locked files,
  // folders that are not empty) and carry no further information.
  // Clears read-only, hidden and system.
  [[nodiscard]] virtual bool MakeNormal(const std::string& path) = 0;
  // Removes a file, or a link to a file (never what it points at).
  [[nodiscard]] virtual bool RemoveFile(const std::string& path) = 0;
  // Removes an empty folder, or a link to a folder (never what it points at).
  [[nodiscard]] virtual bool RemoveEmptyFolder(const std::string& path) = 0;
};

}  // namespace vantrel::script
