/*
 * Creates a new, uniquely numbered subfolder under a temporary folder and deletes one again. The
 * parent tree is made first, then numbered names are tried until one is newly created, so an
 * existing folder is never reused. tempFolder is joined without a separator, so it must end in
 * one.
 */
#include "vantrel/launcher/support_folder.h"

#include <windows.h>

#include "vantrel/platform/folder_tree.h"
#include "vantrel/platform/private_folder.h"
#include "vantrel/platform/win32_error.h"

namespace vantrel::launcher {

std::string CreateSupportFolder(const std::string& tempFolder, bool makePrivate) {
  platform::CreateFolderTree(tempFolder);
  // n counts up from 1 and the loop only ends when it wraps back to 0, so the error is thrown only
  // after every unsigned number was tried.
  for (unsigned n = 1; n != 0; ++n) {
    const std::string path = tempFolder + "oru" + std::to_string(n);
    if (platform::CreateNewFolder(path, makePrivate) == platform::NewFolderResult::kCreated) return path + "\\";
  }
  throw platform::Win32Error("cannot create a support folder in " + tempFolder, ERROR_ALREADY_EXISTS);
}

bool DeleteSupportFolder(const std::string& supportFolder) noexcept {
  return platform::RemoveFolderTree(supportFolder, 3);
}

}  // namespace vantrel::launcher
