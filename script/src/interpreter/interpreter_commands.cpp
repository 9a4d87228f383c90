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

// A result variable is created empty when missing, then assigned. Assign creates a missing
// variable itself, and differs only where a silent run protects a command-line value: there a
// protected name that went missing is still created (empty), so look first only then.
void AssignResult(const CommandContext& command, std::string_view name, std::string_view value) {
  TVariableManager& store = command.Store();
  if (command.Silent() && !command.Environment().overrides.empty() && !store.Exists(name)) {
    store.Initialise(name, "", command.ActionContext());
  }
  store.Assign(name, value, command.ActionContext());
}
constexpr int kDefaultDownloadTimeout = 10;

// The expanded parameter; a parameter without a reference is used as it stands, without a copy.
std::string_view ExpandedView(const CommandContext& command, std::size_t k, std::string& storage) {
  const std::string& raw = command.Raw(k);
  if (std::find(raw.begin(), raw.end(), '$') == raw.end()) return raw;
  storage = command.Store().Expand(raw);
  return storage;
}

void SetVariable(CommandContext& command) {
  ScriptRun& run = command.Run();
  TVariableManager& store = command.Store();
  std::string value = command.Translated(2, 1);

  std::string_view target = command.Raw(1);
  bool persist = false;
  const bool hasDollar = std::find(target.begin(), target.end(), '$') != target.end();
  if (const std::size_t marker = hasDollar ? target.find(kPersistMarker) : std::string_view::npos;
      marker != std::string_view::npos) {
    persist = target.substr(marker + kPersistMarker.size()) == "TRUE";
    target = target.substr(0, marker);
  }
  const std::string_view name = VariableName(target);

  // Only a change of NATIVE_LOGGING needs the value before.
  const bool nativeLogging = name.size() == 14 && IEquals(name, "NATIVE_LOGGING");
  const std::optional<std::string> before = nativeLogging ? store.TryGet(name) : std::nullopt;
  if (nativeLogging && value != before.value_or("") && run.Hooks().assignNativeLogging) {
    value = run.Hooks().assignNativeLogging(run, before.value_or(""), value);
  }
  AssignResult(command, name, value);

  // Names with side effects, told apart by length first: most assignments have none.
  const std::size_t length = name.size();
  if (length != 5 && length != 8 && length != 12 && length != 14) {
    // no side effect
  } else if (IEquals(name, "ABORT")) {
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
  // Mathematics as RunMathematics does it, with the result stored the quick way: a script loop
  // counts with it.
  table.Register(std::string(kMathematicsCommand), [](CommandContext& command) {
    std::string a, b, code;
    const std::optional<std::string> result =
        ComputeMathematics(ExpandedView(command, 1, a), ExpandedView(command, 2, b), ExpandedView(command, 3, code),
                           MathematicsGenerator());
    const std::string_view name = command.Variable(4);
    if (!name.empty()) AssignResult(command, name, result.value_or(std::string()));
  });
  table.Register(std::string(kEvaluateExpressionCommand), [](CommandContext& command) {
    RunEvaluateExpression(command.Raw(1), command.Raw(2), command.Store());
  });
}

}  // namespace vantrel::script
