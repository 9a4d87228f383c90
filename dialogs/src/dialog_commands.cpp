/*
 * Implements the script commands Display Dialog and Hide Dialog and registers them together with
 * the message box and tray families. RegisterDialogCommands moves the services into one shared
 * object that every command captures. Each command reads and updates the run's DialogRunState. A
 * display first unbinds whatever an earlier modal display or a hide left pending, then binds and
 * shows the new dialog. A modal display marks itself pending, so its variables stay bound until a
 * later display. Results go into WINDOWHANDLE, an optional result variable and, during wizard
 * navigation, the run's wizard result.
 */
#include "vantrel/dialogs/dialog_commands.h"

#include "dialog_commands_internal.h"

#include <memory>
#include <string>
#include <utility>

#include "vantrel/msi/component_list.h"
#include "vantrel/script/ascii.h"
#include "vantrel/script/diagnostic_log.h"
#include "vantrel/script/script_error.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::dialogs {

namespace {

using script::CommandContext;
using Services = std::shared_ptr<const DialogServices>;

constexpr std::string_view kWindowHandle = "WINDOWHANDLE";
// The dialog "Hide Dialog" hides besides the current one, whatever shows it.
constexpr std::string_view kTempDialog = "temp";

// These codes come back in ShowOutcome.code, and ResultText maps each one to the text the result
// variable receives.
constexpr int kCodeNotModal = 0;
constexpr int kCodeCancel = 2;
constexpr int kCodeNext = 6;
constexpr int kCodeBack = 7;
constexpr int kCodeCustom = 8;

// Parameters of "Display Dialog".
constexpr std::size_t kParamDefinition = 1;
constexpr std::size_t kParamResult = 2;
constexpr std::size_t kParamModal = 3;
constexpr std::size_t kParamCondition = 4;
// This is the condition value for which the display is skipped; SkippedByCondition compares the
// condition against it.
constexpr std::size_t kParamSkipValue = 6;

using detail::DialogRunState;

// Returns nullptr when the services provide no dialog layer. A modal display then throws through
// NeverLoaded, and a modeless one shows nothing.
DialogUi* Layer(const DialogServices& services) { return services.dialogs ? services.dialogs() : nullptr; }

// The environment with the run's switches as they are now (a script may turn SILENT or LANGUAGE
// on between two displays); nullptr when the run has none.
DialogEnvironment* Environment(const DialogServices& services, script::ScriptRun& run) {
  DialogEnvironment* environment = services.environment ? services.environment() : nullptr;
  if (environment != nullptr) {
    environment->silent = run.Silent();
    environment->language = run.Language();
    environment->components = &msi::ComponentsOf(run);
    if (environment->templates != nullptr) environment->templates->SetLanguageActive(!run.Language().empty());
  }
  return environment;
}

void UnbindPending(CommandContext& command, const DialogServices& services, DialogRunState& state) {
  if (state.pendingUnbind.empty()) return;
  // The pending name is cleared before the unbind is tried, so a dialog that cannot be found or
  // unbound is not tried again on the next display.
  const std::string name = std::exchange(state.pendingUnbind, std::string());
  DialogUi* layer = Layer(services);
  DialogForm* dialog = layer != nullptr ? layer->FindDialog(name) : nullptr;
  DialogEnvironment* environment = Environment(services, command.Run());
  if (dialog != nullptr && environment != nullptr && services.unbind) {
    services.unbind(*dialog, *environment);
    layer->DialogUnbound(name);
  }
}

// The modeless dialog on screen must not repaint half-bound while the next dialog takes over the
// variables it shows.
class ModelessFreeze {
 public:
  explicit ModelessFreeze(DialogUi& layer) : layer_(layer) { layer_.FreezeModeless(true); }
  ModelessFreeze(const ModelessFreeze&) = delete;
  ModelessFreeze& operator=(const ModelessFreeze&) = delete;
  ~ModelessFreeze() { layer_.FreezeModeless(false); }

 private:
  DialogUi& layer_;
};

void Bind(CommandContext& command, const DialogServices& services, DialogUi& layer, DialogForm& dialog) {
  DialogEnvironment* environment = Environment(services, command.Run());
  // Without an environment or a bind service, DisplayDialog still shows the dialog, just unbound.
  if (environment == nullptr || !services.bind) return;
  ModelessFreeze freeze(layer);
  services.bind(dialog, *environment);
}

bool SkippedByCondition(const CommandContext& command) {
  if (command.Raw(kParamCondition).empty()) return false;
  const bool conditionTrue = script::IsTrue(command.Store().Get(command.Variable(kParamCondition)));
  // With the skip flag set, a true condition skips the display; with the flag clear, a false
  // condition does.
  return conditionTrue == command.Flag(kParamSkipValue);
}

[[noreturn]] void NeverLoaded(const CommandContext& command, const std::string& name) {
  const std::string message = "dialog " + name + " (" + command.Raw(kParamDefinition) +
                              ".dfm) was never loaded, so a modal display of it could never end";
  script::LogLine("      Display Dialog: " + message);
  throw script::ScriptError(message);
}

void DisplayDialog(CommandContext& command, const DialogServices& services) {
  if (SkippedByCondition(command)) return;
  script::ScriptRun& run = command.Run();
  auto& state = command.Extension<DialogRunState>();
  // Dialogs are looked up by the command's index written in decimal; for example, index 12 finds
  // dialog "12".
  const std::string name = std::to_string(command.Index());
  const bool wizard = run.WizardNavigationActive();
  // Wizard navigation forces a modal display, whatever the modal flag says.
  const bool modal = wizard || command.Flag(kParamModal);

  ShowOutcome outcome;
  if (command.Silent()) {
    // No window and nothing to bind: every modal page is answered as if the user went on.
    outcome.code = modal ? kCodeNext : kCodeNotModal;
    state.lastDisplayed = name;
  } else {
    DialogUi* layer = Layer(services);
    DialogForm* dialog = layer != nullptr ? layer->FindDialog(name) : nullptr;
    // This check runs before the pending unbind, so the throw leaves the previous dialog bound and
    // still pending.
    if (dialog == nullptr && modal) NeverLoaded(command, name);
    UnbindPending(command, services, state);
    state.lastDisplayed = name;
    if (dialog != nullptr) {
      Bind(command, services, *layer, *dialog);
      state.current = name;
      outcome = layer->ShowDialog(name, modal);
    }
    if (modal) {
      // Nothing stays on screen after a modal display returns. This dialog stays bound until a
      // later display unbinds it.
      state.current.clear();
      state.pendingUnbind = name;
    }
  }
  // A modeless display reports its window, which also becomes the owner of later message boxes; a
  // modal display reports 0.
  if (modal) {
    command.SetResult(kWindowHandle, "0");
    state.ownerWindow = 0;
  } else {
    // A modeless display always yields NOTMODAL, whatever code ShowDialog returned, and even when
    // no dialog was found.
    outcome.code = kCodeNotModal;
    command.SetResult(kWindowHandle, std::to_string(outcome.window));
    state.ownerWindow = outcome.window;
  }

  if (!command.Raw(kParamResult).empty()) {
    const std::string_view variable = command.Variable(kParamResult);
    if (const std::optional<std::string> text = ResultText(outcome.code, outcome.customText)) {
      command.SetResult(variable, *text);
    } else {
      // When ResultText has no text for the code, the variable goes through DefineResult instead
      // of receiving a text.
      command.DefineResult(variable);
    }
  }
  // By the code, not the text: a custom button named "Back" must not move the wizard.
  if (wizard) {
    // Any other code, a custom button included, leaves the wizard result untouched.
    switch (outcome.code) {
      case kCodeCancel:
        run.SetWizardResult("CANCEL");
        break;
      case kCodeNext:
        run.SetWizardResult("NEXT");
        break;
      case kCodeBack:
        run.SetWizardResult("BACK");
        break;
      default:
        break;
    }
  }
}

void HideDialog(CommandContext& command, const DialogServices& services) {
  auto& state = command.Extension<DialogRunState>();
  if (DialogUi* layer = Layer(services); layer != nullptr && !command.Silent()) {
    // The modeless dialog left on screen is hidden if there is one, and the temp dialog is hidden
    // in every case.
    if (!state.current.empty()) layer->HideDialog(state.current);
    layer->HideDialog(kTempDialog);
  }
  state.current.clear();
  // The last displayed dialog, modal or not, is unbound lazily by the next display rather than
  // here.
  state.pendingUnbind = state.lastDisplayed;
  state.ownerWindow = 0;
  command.SetResult(kWindowHandle, "0");
}

}  // namespace

// A custom button reports its own text passed through AsciiToUpper; every code outside this list
// yields no text.
std::optional<std::string> ResultText(int code, std::string_view customText) {
  switch (code) {
    case kCodeNotModal:
      return "NOTMODAL";
    case kCodeCancel:
      return "CANCEL";
    case kCodeNext:
      return "NEXT";
    case kCodeBack:
      return "BACK";
    case kCodeCustom:
      return script::AsciiToUpper(customText);
    default:
      return std::nullopt;
  }
}

void RegisterDialogCommands(script::CommandTable& table, DialogServices services) {
  // A single shared copy of the services lives as long as any registered command still holds it.
  const Services shared = std::make_shared<const DialogServices>(std::move(services));
  table.Register("Display Dialog", [shared](CommandContext& c) { DisplayDialog(c, *shared); });
  table.Register("Hide Dialog", [shared](CommandContext& c) { HideDialog(c, *shared); });
  detail::RegisterMessageBoxCommand(table, shared);
  detail::RegisterTrayCommands(table, shared);
}

}  // namespace vantrel::dialogs
