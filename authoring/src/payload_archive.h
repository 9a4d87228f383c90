#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "vantrel/authoring/source_error.h"
#include "vantrel/authoring/translation_sources.h"

namespace vantrel::authoring::detail {

// Packs every file and empty folder under payloadFolder into a ZIP archive, with paths relative to
// the folder, in name order. Text-form dialog definitions (form_sources.h) are packed compiled.
// generated files join them at the top level (a payload file of the same name, ignoring case, is a
// SourceError). Throws BuildError, and SourceError for a definition that does not compile.
void WritePayloadArchive(const std::filesystem::path& payloadFolder, const std::filesystem::path& archivePath,
                         const std::function<void(SourceWarning)>& warn, const std::vector<NamedFile>& generated = {});

// Every dialog definition of the payload folder (text or binary form) by upper-cased file name; the
// first in name order wins when two folders hold one name, as the engine's dialog keys cannot tell
// them apart either.
PayloadDialogs ReadPayloadDialogs(const std::filesystem::path& payloadFolder);

}  // namespace vantrel::authoring::detail
