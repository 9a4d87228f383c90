#pragma once

#include <filesystem>
#include <functional>

#include "vantrel/authoring/source_error.h"

namespace vantrel::authoring::detail {

// Packs every file and empty folder under payloadFolder into a ZIP archive, with paths relative to
// the folder, in name order. Text-form dialog definitions (form_sources.h) are packed compiled.
// Throws BuildError, and SourceError for a definition that does not compile.
void WritePayloadArchive(const std::filesystem::path& payloadFolder, const std::filesystem::path& archivePath,
                         const std::function<void(SourceWarning)>& warn);

}  // namespace vantrel::authoring::detail
