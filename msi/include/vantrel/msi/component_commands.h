#pragma once
// The script commands on components ("Define Component" ... "Load Feature Selections") and the
// run-start preparation of the component list.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

class ComponentList;

// Full: the whole state file, cacheLine as part 10. Update (full false): the update form of the
// existing file; nothing when there is none. Throws script::ScriptError naming the path when the
// file cannot be read or written.
void WriteStateFile(const ComponentFiles& files, const std::string& path, bool full, std::string_view cacheLine,
                    const ComponentList& components, script::ScriptRun& run);

// Loads the state file at path (LoadStateFile). A missing file loads nothing when merging; without
// merge a replacement in the same folder is looked for. Returns part 10 of the file loaded without
// merge, nullopt when nothing was loaded. Throws script::ScriptError naming the path of a file that
// exists but cannot be read.
std::optional<std::string> LoadStateFileFrom(const ComponentFiles& files, const std::string& path, bool merge,
                                             ComponentList& components, script::ScriptRun& run);

// resetRunLists: the run's list starts empty with the compiled script's size table;
// definePredefinedComponent: defines the predefined component.
void AddComponentHooks(script::RunHooks& hooks);

}  // namespace vantrel::msi
