#include "vantrel/launcher/interpreter_engine.h"

#include "vantrel/launcher/message_table.h"
#include "vantrel/launcher/native_services.h"
#include "vantrel/native/native_commands.h"
#include "vantrel/script/diagnostic_log.h"
#include "vantrel/script/mscriptexec.h"
#include "vantrel/script/variable_manager.h"
#include "vantrel/script/win/find_file_system_win.h"
#include "vantrel/script/win/query_system_win.h"
#include "vantrel/script/win/text_system_win.h"
#include "vantrel/script/win/windows_run_host.h"

namespace vantrel::launcher {

namespace {

class InterpreterEngine final : public ScriptEngine {
 public:
  void InitialiseDialogs(const ScriptRunInputs&) noexcept override {}
  void PreloadDialog(const ScriptRunInputs&, std::size_t, const std::string&) noexcept override {}

  ScriptRunResult RunScript(const ScriptRunInputs& inputs) noexcept override {
    try {
      RecoverInterruptedInstallations(inputs.script->productCode);
      script::CommandTable commands;
      RegisterEngineCommands(commands);
      script::RunHooks hooks;
      hooks.message = [](std::size_t slot) { return Message(slot); };
      hooks.setLogFile = inputs.switchLog;
      native::AddNativeHooks(hooks, WindowsNativeServices());
      const script::RunOutcome outcome = script::RunScript(*inputs.script, script::Variables(), host_, commands,
                                                           inputs.environment, std::move(hooks));
      return {outcome.exitCode, outcome.end};
    } catch (const std::exception& error) {
      // Only a failure outside every command gets here (no memory for the run's tables): the run
      // did not happen, which must not read as success.
      script::LogLine(std::string("    script engine failure: ") + error.what());
      return {kEngineFailureExitCode, script::RunEnd::kRuntimeError};
    }
  }

  void AfterScript(const ScriptRunInputs&, const ScriptRunResult&) noexcept override {}

 private:
  static constexpr int kEngineFailureExitCode = 1;

  script::win::WindowsRunHost host_;
};

}  // namespace

void RegisterEngineCommands(script::CommandTable& table) {
  script::RegisterInterpreterCommands(table);
  script::RegisterWindowsTextCommands(table);
  script::RegisterWindowsFileSearchCommands(table);
  script::RegisterWindowsQueryCommands(table);
  native::RegisterNativeCommands(table, WindowsNativeServices());
}

std::unique_ptr<ScriptEngine> MakeInterpreterEngine() { return std::make_unique<InterpreterEngine>(); }

}  // namespace vantrel::launcher
