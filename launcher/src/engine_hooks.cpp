/*
 * Fills the script's RunEnvironment by copying the launcher's paths, the support folder and the
 * parsed command line field by field, deriving only the data folder and the installer file path.
 */
#include "vantrel/launcher/engine_hooks.h"

namespace vantrel::launcher {

script::RunEnvironment MakeRunEnvironment(const LauncherPaths& paths, const std::string& supportFolder,
                                          const CommandLine& commandLine) {
  script::RunEnvironment environment;
  environment.launcherFile = paths.exePath;
  environment.launcherFolder = paths.launcherFolder;
  environment.baseName = paths.baseName;
  environment.tempFolder = paths.tempFolder;
  environment.supportFolder = supportFolder;
  // The launcher folder plus "data\\", next to the executable rather than in the support folder.
  environment.dataFolder = paths.DataFolder();
  environment.alternativeDataFolder = commandLine.alternativeDataFolder;
  // Assumes supportFolder ends in a backslash: "C:\\Temp\\oru1\\" with base name "setup" gives
  // "C:\\Temp\\oru1\\setup.msi".
  environment.msiFile = supportFolder + paths.baseName + ".msi";
  environment.commandTail = commandLine.tail;
  environment.logFile = commandLine.logFile;
  environment.groupPolicyPath = commandLine.groupPolicyPath;
  environment.wrapperPath = commandLine.wrapperPath;
  environment.overrides = commandLine.overrides;
  environment.silent = commandLine.silent;
  return environment;
}

}  // namespace vantrel::launcher
