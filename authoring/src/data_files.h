#pragma once
// Resolves the file lists of "Install Files" commands against the project's data folder: each rule
// becomes the (source, destination sub-folder) pairs of the command's group in the native file table.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vantrel/authoring/source_document.h"

namespace vantrel::authoring::detail {

struct DataFile {
  std::string source;       // relative to the data folder, "\"-separated, as the table holds it
  std::string destination;  // "\"-separated sub-folder of the target folder; empty for the folder itself
  std::uint64_t size = 0;
  int line = 0;  // 0-based source line of the rule that named the file
};

// Throws SourceError (file sourceFile, the rule's line) for a path that leaves its folder or cannot be
// a Windows path, a file or folder missing from the data folder, and a rule that matches nothing.
// Without a data folder (printing a setup whose data folder is not at hand) only plain "file:" rules
// resolve: they are taken as written and their sizes are 0.
std::vector<DataFile> ResolveFileRules(std::span<const SourceFileRule> rules,
                                       const std::optional<std::filesystem::path>& dataFolder,
                                       const std::string& sourceFile);

}  // namespace vantrel::authoring::detail
