#pragma once
// Turning a built setup folder back into a project (vantrel-build --dump SETUP.EXE -o FOLDER).

#include <filesystem>
#include <vector>

#include "vantrel/authoring/source_error.h"

namespace vantrel::authoring {

// Writes into projectFolder (which must not exist or be empty) a project that builds the same
// setup again: <base>.vsc (the script as source), payload/ (the payload archive <base>.res
// unpacked, every binary dialog definition in its text form), and what else the setup folder
// holds: data/, <base>.msi, <base>.msp, setup.bmp, and lang.loc when oru.lib carries one. The
// payload's translation files go to translations/ (translation_sources.h) when they read back into
// that form and compose to the same bytes again; otherwise they stay in payload/, with a warning.
// A definition that cannot be read is written as it is, with a warning. Throws BuildError.
std::vector<SourceWarning> DumpSetupProject(const std::filesystem::path& setupExe,
                                            const std::filesystem::path& projectFolder);

}  // namespace vantrel::authoring
