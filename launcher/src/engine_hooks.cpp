#include "vantrel/launcher/engine_hooks.h"

namespace vantrel::launcher {

script::RunEnvironment ToRunEnvironment(const ScriptRunInputs& inputs) {
  script::RunEnvironment environment;
  environment.launcherFile = inputs.exePath;
  environment.launcherFolder = inputs.launcherFolder;
  environment.baseName = inputs.baseName;
  environment.tempFolder = inputs.tempFolder;
  environment.supportFolder = inputs.supportFolder;
  environment.dataFolder = inputs.dataFolder;
  environment.msiFile = inputs.msiFile;
  if (inputs.commandLine != nullptr) {
    const CommandLine& line = *inputs.commandLine;
    environment.alternativeDataFolder = line.alternativeDataFolder;
    environment.commandTail = line.tail;
    environment.logFile = line.logFile;
    environment.groupPolicyPath = line.groupPolicyPath;
    environment.wrapperPath = line.wrapperPath;
    environment.silent = line.silent;
    for (const CommandLineOverride& pair : line.overrides) {
      environment.overrides.push_back(pair.name);
      environment.overrides.push_back(pair.value);
    }
  }
  return environment;
}

}  // namespace vantrel::launcher
