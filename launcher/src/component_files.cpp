/*
 * Builds the msi::ComponentFiles callbacks by binding each of its four file operations to the
 * platform's file functions.
 */
#include "vantrel/launcher/component_files.h"

#include "vantrel/platform/file_io.h"

namespace vantrel::launcher {

msi::ComponentFiles WindowsComponentFiles() {
  msi::ComponentFiles files;
  files.fileExists = [](const std::string& path) { return platform::FileExists(path); };
  files.readFile = platform::TryReadWholeFile;
  // Wrapped in a lambda so the callback takes only the path and contents and returns nothing.
  files.replaceFile = [](const std::string& path, const std::string& contents) {
    platform::ReplaceFileContents(path, contents);
  };
  files.listFiles = platform::ListFileNames;
  return files;
}

}  // namespace vantrel::launcher
