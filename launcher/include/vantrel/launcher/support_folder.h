#pragma once
// The support folder: the run's private folder under the temporary folder, into which the payload
// archive is unpacked and from which dialogs, translations and plug-in libraries are read.

#include <string>

namespace vantrel::launcher {

// Creates temporary folder + "oru" + n for the smallest n (1, 2, 3, ...) whose name is not taken and
// answers its path with a trailing backslash. Creation is the claim: a name that already exists is
// skipped, never reused, since another process may own that folder. With makePrivate (an elevated
// run) the folder is created with an access list for Administrators, SYSTEM and the user only.
// Throws platform::Win32Error when no folder can be created.
std::string CreateSupportFolder(const std::string& tempFolder, bool makePrivate);

// Empties the folder three times in a row and removes it. Files that stay locked are left behind;
// answers whether the folder is gone.
bool DeleteSupportFolder(const std::string& supportFolder) noexcept;

}  // namespace vantrel::launcher
