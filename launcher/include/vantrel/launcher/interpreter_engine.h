#pragma once
// The script engine of setup.exe: the interpreter with every command family registered, running
// on the Windows host.

#include <memory>

#include "vantrel/dialogs/dialog_commands.h"
#include "vantrel/launcher/engine_hooks.h"
#include "vantrel/script/command_context.h"

namespace vantrel::launcher {

std::unique_ptr<ScriptEngine> MakeInterpreterEngine();

// Every command the engine knows. Command families add their registration here. Without dialog
// services the dialog commands find no dialog loaded.
void RegisterEngineCommands(script::CommandTable& table, dialogs::DialogServices dialogServices = {});

}  // namespace vantrel::launcher
