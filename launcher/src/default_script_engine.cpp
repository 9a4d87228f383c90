#include "vantrel/launcher/default_script_engine.h"

#include "vantrel/launcher/interpreter_engine.h"

namespace vantrel::launcher {

namespace {

// Until the dialog layer and the interpreter are in, the hand-over points are empty and a run
// ends with exit code 0 right after the launcher has prepared it.
class DefaultScriptEngine final : public ScriptEngine {
 public:
  void InitialiseDialogs(const ScriptRunInputs&) noexcept override {}
  void PreloadDialog(const ScriptRunInputs&, std::size_t, const std::string&) noexcept override {}
  ScriptRunResult RunScript(const ScriptRunInputs&) noexcept override { return {}; }
  void AfterScript(const ScriptRunInputs&, const ScriptRunResult&) noexcept override {}
};

}  // namespace

std::unique_ptr<ScriptEngine> MakeDefaultScriptEngine() { return MakeInterpreterEngine(); }

}  // namespace vantrel::launcher
