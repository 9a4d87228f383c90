/*
 * Splits the launcher's executable path into its folder with trailing separator, its file name and
 * its name without extension, and makes sure a non-empty temp folder ends in a backslash. For
 * "C:\x\setup.exe" the folder is "C:\x\", the file name "setup.exe" and the base name "setup".
 */
#include "vantrel/launcher/launcher_paths.h"

namespace vantrel::launcher {

LauncherPaths ComputeLauncherPaths(const std::string& exePath, const std::string& tempFolder) {
  LauncherPaths paths;
  paths.exePath = exePath;
  const std::size_t separator = exePath.find_last_of("\\/");
  paths.launcherFolder = separator == std::string::npos ? std::string() : exePath.substr(0, separator + 1);
  paths.exeFileName = separator == std::string::npos ? exePath : exePath.substr(separator + 1);
  const std::size_t dot = paths.exeFileName.rfind('.');
  paths.baseName = dot == std::string::npos ? paths.exeFileName : paths.exeFileName.substr(0, dot);
  paths.tempFolder = tempFolder;
  if (!paths.tempFolder.empty() && paths.tempFolder.back() != '\\') paths.tempFolder += '\\';
  return paths;
}

}  // namespace vantrel::launcher
