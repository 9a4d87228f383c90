#pragma once
// Folders that only their creator may change. An elevated process later loads libraries from such
// a folder, so it must be created with its access list already in place: a folder created first and
// locked down afterwards leaves a moment in which another user could plant a file.

#include <windows.h>

#include <string>

#include "vantrel/platform/unique_resource.h"

namespace vantrel::platform {

// True when the process token is elevated (always false before Vista, where there is no split token).
bool IsProcessElevated() noexcept;

// The process user's SID in string form ("S-1-5-21-...").
std::string CurrentUserSid();

// Security descriptor text for a private folder: a protected access list (nothing inherited from
// the parent) granting full control to Administrators, SYSTEM and the given user, passed on to
// every file and sub-folder created inside.
std::string PrivateFolderSddl(const std::string& userSid);

// A self-relative security descriptor built from SDDL text; freed with LocalFree.
UniqueLocalMemory SecurityDescriptorFromSddl(const std::string& sddl);

enum class NewFolderResult { kCreated, kAlreadyExists };

// Creates exactly this folder (its parent must exist). An existing folder or file of that name is
// reported, never reused: someone else may own it. With private set the folder gets the access
// list of PrivateFolderSddl for the current user at creation. Other failures throw Win32Error.
[[nodiscard]] NewFolderResult CreateNewFolder(const std::string& path, bool makePrivate);

}  // namespace vantrel::platform
