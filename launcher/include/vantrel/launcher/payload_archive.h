#pragma once
// Unpacking the payload archive (base name + ".res") into the support folder through oru.lib:
// list the archive, then extract exactly the listed entries, with an empty password.

#include <string>

namespace vantrel::launcher {

struct ArchiveExtraction {
  bool ok = false;
  int errorCode = 0;  // GetLastArchiveError after a failure
};

// Extracts every entry with its relative path into targetFolder, replacing files that exist.
ArchiveExtraction ExtractPayloadArchive(const std::string& archivePath, const std::string& targetFolder) noexcept;

// The text shown for an archive library error code.
std::string ArchiveErrorText(int errorCode);

}  // namespace vantrel::launcher
