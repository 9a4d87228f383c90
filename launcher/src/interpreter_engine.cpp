/*
 * Builds the script engine the launcher runs. InterpreterEngine owns a Windows run host and, once
 * InitialiseDialogs has succeeded, a RunDialogs layer that the later calls reuse. The expected
 * order is InitialiseDialogs, then PreloadDialog for each dialog command, then RunScript.
 * RunScript takes the command table from RegisterEngineCommands and the run hooks from the dialog,
 * message, log, native, component and language layers, then hands them to script::RunScript with
 * the script and the shared variable store. The class sits in an unnamed namespace, so
 * MakeInterpreterEngine is the only way other files reach it.
 */
#include "vantrel/launcher/interpreter_engine.h"

#include "vantrel/launcher/component_files.h"
#include "vantrel/launcher/language_services.h"
#include "vantrel/launcher/message_table.h"
#include "vantrel/launcher/native_services.h"
#include "vantrel/launcher/run_dialogs.h"
#include "vantrel/msi/component_commands.h"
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
  // The dialogs share the process-wide variable store and the script's run host, and they honour
  // silent mode. On an exception dialogs_ stays null, so RunScript later runs with default
  // DialogServices and no dialog hooks.
  void InitialiseDialogs(const ScriptRunInputs& inputs) noexcept override {
    try {
      dialogs_ = std::make_unique<RunDialogs>(script::Variables(), host_, inputs.environment.supportFolder,
                                              inputs.environment.silent);
    } catch (const std::exception& error) {
      // Every preload then says why; the setup ends before its first command.
      dialogsFailure_ = std::string("the dialog layer could not start: ") + error.what();
    }
  }

  std::optional<std::string> PreloadDialog(const ScriptRunInputs&, std::size_t commandIndex,
                                           const std::string& definitionPath) noexcept override {
    // With no dialog layer, every preload returns the failure text. The field's initial text
    // covers a run where InitialiseDialogs was never called.
    if (!dialogs_) return dialogsFailure_;
    return dialogs_->Preload(commandIndex, definitionPath);
  }

  ScriptRunResult RunScript(const ScriptRunInputs& inputs) noexcept override {
    try {
      RecoverInterruptedInstallations(inputs.script->productCode);
      script::CommandTable commands;
      // Dialog commands are registered either way; when the layer is missing they get
      // default-constructed services.
      RegisterEngineCommands(commands, dialogs_ ? dialogs_->Services() : dialogs::DialogServices{});
      script::RunHooks hooks;
      if (dialogs_) dialogs_->AddHooks(hooks);
      // Texts are looked up at call time, so a message table loaded during the run, for example by
      // the language layer, is the one the script sees.
      hooks.message = [](std::size_t slot) { return Message(slot); };
      hooks.setLogFile = inputs.switchLog;
      native::AddNativeHooks(hooks, WindowsNativeServices());
      msi::AddComponentHooks(hooks);
      // One RunLanguage serves three hooks. When dialogs exist, each newly loaded set of
      // translation lists is also passed to them through UseTranslations.
      AddLanguageHooks(hooks, std::make_shared<RunLanguage>(WindowsLanguageServices(UseTranslations())));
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
  // With no dialogs this returns an empty function, and WindowsLanguageServices then leaves
  // translationsLoaded unset. The lambda captures this, so it must not outlive the engine.
  std::function<void(const TranslationLists&)> UseTranslations() {
    if (!dialogs_) return {};
    return [this](const TranslationLists& lists) { dialogs_->UseTranslations(lists); };
  }

  static constexpr int kEngineFailureExitCode = 1;

  // The dialog layer and the script run use this same host.
  script::win::WindowsRunHost host_;
  std::unique_ptr<RunDialogs> dialogs_;
  std::string dialogsFailure_ = "the dialog layer was not started";
};

}  // namespace

void RegisterEngineCommands(script::CommandTable& table, dialogs::DialogServices dialogServices) {
  script::RegisterInterpreterCommands(table);
  script::RegisterWindowsTextCommands(table);
  script::RegisterWindowsFileSearchCommands(table);
  script::RegisterWindowsQueryCommands(table);
  native::RegisterNativeCommands(table, WindowsNativeServices());
  dialogs::RegisterDialogCommands(table, std::move(dialogServices));
  msi::RegisterComponentCommands(table, WindowsComponentFiles());
}

std::unique_ptr<ScriptEngine> MakeInterpreterEngine() { return std::make_unique<InterpreterEngine>(); }

}  // namespace vantrel::launcher
