#pragma once
// Creating folder chains and removing folder trees (8-bit paths).

#include <string>

namespace vantrel::platform {

// Creates the folder and every missing parent. Throws Win32Error naming the first folder that could
// not be created; an existing folder is success.
void CreateFolderTree(const std::string& path);

// Empties the folder the given number of times in a row, then removes it: each pass gives every
// file normal attributes and deletes it, and empties and removes every sub-folder. Files that
// another process holds for a moment get a second and third chance; what still cannot be deleted
// stays and is not an error. A link to a folder (junction, symbolic link) is removed as a link: the
// folder it points to is never entered. Returns true when the folder is gone.
bool RemoveFolderTree(const std::string& path, int passes = 3) noexcept;

}  // namespace vantrel::platform
