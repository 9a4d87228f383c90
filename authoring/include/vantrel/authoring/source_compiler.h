#pragma once
// Turns a parsed source into the compiled script that travels with the setup.
//
// Command blocks make the six per-command sections (names, ids, parameter records, disable
// flags, plug-in folders, source map). A source without command blocks may give those sections
// directly as lists instead (the printer falls back to that form for scripts whose sections do not
// line up as blocks); mixing both is an error.
//
// Left out of the source: product-code and revision-code are derived (stable_id.h), build-kind
// is "0", every command id is derived, and a command's source map entry is the source file name,
// "*" and the 0-based line of its "command:" line. Everything else left out is empty.
//
// File lists ("file:" and "folder:" in an "Install Files" block) are resolved against the data
// folder. Each such command gets a header derived from its id in command-headers and its group in
// native-file-table, both after any entries the author wrote by hand (a hand-written header for
// the same command is an error). native-progress-total, unless the author gives it, becomes the
// sum of the sizes of the listed files of the commands that are not disabled. Without a data folder
// only plain file paths resolve, unchecked, and native-progress-total is left as written.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vantrel/authoring/source_document.h"
#include "vantrel/authoring/source_error.h"
#include "vantrel/script/compiled_script.h"

namespace vantrel::authoring {

struct CompiledSource {
  script::CompiledScript script;
  std::vector<SourceWarning> warnings;
};

// Throws SourceError for a value the compiled format cannot hold (a line break, a list line that
// would read as the list's end, a parameter spelled like a dollar escape), for two commands with
// one id, and for a parameter line that equals a command id (it would be read as that command's
// record), and for a file list that does not resolve (data_files.h).
CompiledSource CompileSource(const SourceDocument& document,
                             const std::optional<std::filesystem::path>& dataFolder = std::nullopt);

// Convenience: ParseSource + CompileSource.
CompiledSource CompileSourceText(std::string_view text, std::string fileName,
                                 const std::optional<std::filesystem::path>& dataFolder = std::nullopt);

// Whether section kSections[index] is one of the six that command blocks make.
bool IsPerCommandSection(std::size_t index) noexcept;

}  // namespace vantrel::authoring
