/*
 * Writes a setup project to disk and builds it into a setup folder with the builder library,
 * taking the stub and archive library from the test program's folder unless given.
 */
#include "vantrel/authoring/setup_builder.h"
#include "vantrel/e2e/e2e.h"

namespace vantrel::e2e {

fs::path WriteProject(const fs::path& folder, std::string_view source,
                      const std::map<std::string, std::string>& files) {
  WriteFileBytes(folder / "project.vsc", source);
  fs::create_directories(folder / "payload");
  // Files are written after project.vsc, so an entry named project.vsc replaces the source.
  for (const auto& [relative, bytes] : files) WriteFileBytes(folder / relative, bytes);
  return folder;
}

fs::path BuildSetupFolder(const fs::path& project, const fs::path& output, const BuildInputs& inputs) {
  authoring::BuildOptions options;
  options.project = project;
  options.output = output;
  options.stub = inputs.stub.empty() ? BinFolder() / "setup.exe" : inputs.stub;
  options.archiveLibrary = inputs.archiveLibrary.empty() ? BinFolder() / "oru.lib" : inputs.archiveLibrary;
  options.baseName = inputs.baseName;
  options.checkScript = inputs.checkScript;
  return authoring::BuildSetup(options).setupExe;
}

}  // namespace vantrel::e2e
