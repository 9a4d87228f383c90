// The commands of the interpreter module that the command table dispatches: Set Variable, the
// two Terminate commands, and the computing commands Mathematics and Evaluate Expression.

#include <algorithm>

#include "vantrel/script/command_context.h"
#include "vantrel/script/condition.h"
#include "vantrel/script/expression.h"
#include "vantrel/script/mathematics.h"
#include "vantrel/script/progress_protocol.h"
#include "vantrel/script/script_error.h"

namespace vantrel::script {

namespace {

constexpr std::string_view kPersistMarker = "$ZEPH$ZEPH$";
constexpr int kDefaultDownloadTimeout = 10;

void SetVariable(CommandContext& command) {
  ScriptRun& run = command.Run();
  TVariableManager& store = command.Store();
  const std::string value = command.Translated(2, 1);

  std::string_view target = command.Raw(1);
  bool persist = false;
  if (const std::size_t marker = target.find(kPersistMarker); marker != std::string_view::npos) {
    persist = target.substr(marker + kPersistMarker.size()) == "TRUE";
    target = target.substr(0, marker);
  }
  const std::string_view name = VariableName(target);

  std::optional<std::string> before = store.TryGet(name);
  if (!before) store.Initialise(name, "", command.ActionContext());
  store.Assign(name, value, command.ActionContext());

  if (IEquals(name, "ABORT")) {
    store.Assign(kIsCancelled, value, "Set Variable Tricke");
  } else if (IEquals(name, "ZEPH_TIMEOUT")) {
    run.SetDownloadTimeoutSeconds(ParseInt32(value).value_or(kDefaultDownloadTimeout));
  } else if (IEquals(name, "PROGRESS") || IEquals(name, "PROGRESSTEXT")) {
    if (run.Hooks().refreshProgress) run.Hooks().refreshProgress(run);
  } else if (IEquals(name, "NATIVE_LOGGING")) {
    if (value != before.value_or("") && value != "FALSE" && run.Hooks().openNativeLogs) run.Hooks().openNativeLogs(run);
  }

  if (persist) {
    auto& persisted = run.PersistedVariables();
    const bool known = std::any_of(persisted.begin(), persisted.end(), [&](const std::string& p) { return IEquals(p, name); });
    if (!known) persisted.emplace_back(name);
  }
}

void TerminateWithExitCode(CommandContext& command) {
  const std::string text = command.Expanded(1);
  std::string_view trimmed = text;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  const auto code = ParseInt32(trimmed);
  if (!code) throw ScriptError("'" + text + "' is not a valid integer value");
  command.SetExitCode(*code);
  command.EndScript();
}

}  // namespace

void RegisterInterpreterCommands(CommandTable& table) {
  table.Register("Set Variable", SetVariable);
  table.Register("Terminate Install", [](CommandContext& command) { command.EndScript(); });
  table.Register("Terminate with Exit Code", TerminateWithExitCode);
  table.Register(std::string(kMathematicsCommand), [](CommandContext& command) {
    RunMathematics(command.Raw(1), command.Raw(2), command.Raw(3), command.Raw(4), command.Store());
  });
  table.Register(std::string(kEvaluateExpressionCommand), [](CommandContext& command) {
    RunEvaluateExpression(command.Raw(1), command.Raw(2), command.Store());
  });
}

}  // namespace vantrel::script
