#pragma once
// The variables a run starts with, set at three moments of the run preparation (the bootstrap
// sets a fourth group itself).

#include <string>
#include <string_view>

namespace vantrel::script {

class ScriptRun;
class TVariableManager;

inline constexpr std::string_view kPreInitializationContext = "Pre-Initialization";
inline constexpr std::string_view kInitializationContext = "Initialization";

// Right after the compilation pass: the progress protocol, written raw.
void SetProgressVariables(TVariableManager& store, std::uint32_t tick);
// Before the bootstrap: TARGETDIR, STARTMENU, ALLUSERS.
void SetPreInitializationVariables(ScriptRun& run);
// At the start of the script proper, in table order.
void SetInitializationVariables(ScriptRun& run);

// The folder part of a path, with its trailing backslash ("" when there is none), and the file
// name part.
std::string_view FolderOf(std::string_view path) noexcept;
std::string_view FileNameOf(std::string_view path) noexcept;

}  // namespace vantrel::script
