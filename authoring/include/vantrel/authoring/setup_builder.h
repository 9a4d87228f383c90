#pragma once
// Builds a setup folder from a setup project.
//
// Project folder:                      Setup folder:
//   <name>.vsc   script source (one)     <base>.exe  stub + compiled script after its image
//   payload/     required                <base>.res  ZIP of payload/ (relative paths)
//   lang.loc     optional                oru.lib     archive library (+ lang.loc after its image)
//   *.msi, *.msp optional, one each      <base>.msi, <base>.msp
//   setup.bmp    optional                setup.bmp
//   data/        optional                data/
//
// The folder is built beside the output under a temporary name and renamed into place at the
// end: a failed build leaves no setup folder behind, and an existing one is replaced only once
// the new one is complete.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "vantrel/authoring/source_error.h"

namespace vantrel::authoring {

inline constexpr std::string_view kSourceExtension = ".vsc";

struct BuildOptions {
  std::filesystem::path project;         // project folder, or its source file
  std::filesystem::path output;          // setup folder to create or replace
  std::filesystem::path stub;            // launcher executable without appended data
  std::filesystem::path archiveLibrary;  // the archive library shipped as "oru.lib"
  std::string baseName = "setup";
  // Run the engine's compilation pass over the script (script_check.h). Off only for setups that
  // are meant to be rejected at run time.
  bool checkScript = true;
  // Command names the engine does not know are errors, not warnings.
  bool strict = false;
  // Told of each warning when it is found, so that warnings still reach the author when a later
  // fault ends the build.
  std::function<void(const SourceWarning&)> onWarning = nullptr;
};

struct BuildResult {
  std::filesystem::path setupExe;
  std::vector<SourceWarning> warnings;  // every warning, also given to onWarning
};

// Throws SourceError for faults in the project (the script checks of script_check.h included),
// BuildError for everything else.
BuildResult BuildSetup(const BuildOptions& options);

// The script source of a project given as its folder (the one *.vsc file in it) or as the file.
std::filesystem::path FindProjectSource(const std::filesystem::path& projectOrSource);

}  // namespace vantrel::authoring
