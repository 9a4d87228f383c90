#pragma once
// Prints a compiled script as source (vantrel-build --dump). Building the printed text gives the
// same compiled script again, section for section: the printer checks this itself.
//
// Scripts made by the builder print as command blocks, leaving out whatever a rebuild derives
// again (ids, product and revision codes, build kind 0); each block keeps its source map entry so
// run-time errors still name the original line. A script whose per-command sections do not line
// up as blocks prints every section as a list instead.
//
// The groups that "Install Files" file lists made print as those lists again, one "file:" line per
// file. The native progress total is left out when the data folder is given and a rebuild from it
// derives the same total; otherwise it is written out.

#include <filesystem>
#include <optional>
#include <string>

#include "vantrel/script/compiled_script.h"

namespace vantrel::authoring {

std::string PrintSource(const script::CompiledScript& script,
                        const std::optional<std::filesystem::path>& dataFolder = std::nullopt);

// Section-by-section equality of two scripts (parameter records compared as lines).
bool SameContent(const script::CompiledScript& a, const script::CompiledScript& b);

}  // namespace vantrel::authoring
