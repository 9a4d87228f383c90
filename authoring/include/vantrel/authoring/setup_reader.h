#pragma once
// Reading back what the builder appended to an executable image.

#include <filesystem>
#include <string>
#include <string_view>

#include "vantrel/script/compiled_script.h"

namespace vantrel::authoring {

// The bytes after the PE image of an executable file's bytes. Throws BuildError naming what
// (e.g. "stub 'x/setup.exe'") when the bytes are not a complete PE image.
std::string_view AppendedData(std::string_view fileBytes, std::string_view what);

// The compiled script carried by a built setup executable. Throws BuildError when the file cannot
// be read, is not an executable, or carries no script.
script::CompiledScript ReadSetupScript(const std::filesystem::path& setupExe);

}  // namespace vantrel::authoring
