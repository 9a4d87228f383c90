#pragma once

#include <cstddef>
#include <string_view>

namespace vantrel::script {

class ScriptRun;

// Shown in an interactive run when a plug-in command's library cannot be found.
inline constexpr std::string_view kMissingPluginMessage =
    "Unable to load plug-in library. Please rebuild your project and make sure all required plug-ins are "
    "installed.\r\rAction skipped";

// Runs command index, whose name is in the plug-in name list, through its plug-in library.
void RunPluginCommand(ScriptRun& run, std::size_t index);

}  // namespace vantrel::script
