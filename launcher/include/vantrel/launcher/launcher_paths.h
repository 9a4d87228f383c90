#pragma once
// The launcher's folders and file names, worked out once at start from the executable's path.

#include <string>

namespace vantrel::launcher {

struct LauncherPaths {
  std::string exePath;         // full path of the running executable
  std::string exeFileName;     // "setup.exe"
  std::string launcherFolder;  // folder of the executable, with a trailing backslash
  std::string baseName;        // file name without its extension: "setup"
  std::string tempFolder;      // the temporary folder, with a trailing backslash

  std::string PayloadArchive() const { return launcherFolder + baseName + ".res"; }
  std::string ArchiveLibrary() const { return launcherFolder + "oru.lib"; }
  std::string SplashBitmap() const { return launcherFolder + "setup.bmp"; }
  std::string DataFolder() const { return launcherFolder + "data\\"; }
};

// Splits the executable path; tempFolder gets a trailing backslash when it lacks one.
LauncherPaths ComputeLauncherPaths(const std::string& exePath, const std::string& tempFolder);

}  // namespace vantrel::launcher
