#pragma once
// The names of every command the engine knows: flow control, the commands the interpreter and the
// command families handle, and the commands of the later subsystems (dialogs, native engine,
// installer sessions and components, media and program launch, maintenance, system actions),
// whether or not a handler for them exists yet. One list for the engine and the setup builder, so
// the builder can tell the author about a name the engine would pass over.
//
// Names compare exactly, as the interpreter selects a handler: "set variable" is not "Set Variable".
// Commands that plug-in libraries implement are named by the script itself (its plug-in name list)
// and are not in this list.

#include <span>
#include <string_view>

namespace vantrel::script {

// Every known command name, each once, in no particular order.
std::span<const std::string_view> KnownCommandNames() noexcept;

bool IsKnownCommandName(std::string_view name) noexcept;

}  // namespace vantrel::script
