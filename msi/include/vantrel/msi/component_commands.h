#pragma once
// The script commands on components ("Define Component" ... "Load Feature Selections") and the
// run-start preparation of the component list.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vantrel/script/command_context.h"

namespace vantrel::msi {

// What the state-file commands need of the file system. Paths are 8-bit Windows paths.
struct ComponentFiles {
  std::function<bool(const std::string& path)> fileExists;
  // nullopt when the file cannot be read.
  std::function<std::optional<std::string>(const std::string& path)> readFile;
  // Writes through a temporary file moved over the old one, so a kill never leaves a truncated
  // file. Throws with the path in its message when it cannot.
  std::function<void(const std::string& path, const std::string& contents)> replaceFile;
  // File names (without folder) matching a pattern such as "C:\cache\*.dat", in listing order.
  std::function<std::vector<std::string>(const std::string& pattern)> listFiles;
};

void RegisterComponentCommands(script::CommandTable& table, ComponentFiles files);

// resetRunLists: the run's list starts empty with the compiled script's size table;
// definePredefinedComponent: defines the predefined component.
void AddComponentHooks(script::RunHooks& hooks);

}  // namespace vantrel::msi
