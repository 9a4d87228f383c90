#pragma once

#include <filesystem>

namespace vantrel::authoring::detail {

// Packs every file and empty folder under payloadFolder into a ZIP archive, with paths relative to
// the folder, in name order. Throws BuildError.
void WritePayloadArchive(const std::filesystem::path& payloadFolder, const std::filesystem::path& archivePath);

}  // namespace vantrel::authoring::detail
