#pragma once
// The script engine setup.exe hands over to. The dialog layer and the interpreter plug in here; the
// launcher knows them only through the ScriptEngine interface.

#include <memory>

#include "vantrel/launcher/engine_hooks.h"

namespace vantrel::launcher {

std::unique_ptr<ScriptEngine> MakeDefaultScriptEngine();

}  // namespace vantrel::launcher
