#pragma once
// The dialog commands of a script: "Display Dialog", "Hide Dialog", "MessageBox", "System Tray"
// and "MessageBalloon".
//
// The commands stay portable: the dialog layer of the run (real windows on Windows, a fake in host
// tests), the environment binding works with and the binding functions arrive in DialogServices,
// which the launcher fills. The per-run navigation state (the dialog last displayed, the dialog
// still bound that must be unbound before the next binding) lives in a run extension.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/dialogs/binding.h"
#include "vantrel/dialogs/dialog_ui.h"
#include "vantrel/dialogs/main_window.h"
#include "vantrel/dialogs/progress_display.h"
#include "vantrel/script/command_context.h"

namespace vantrel::dialogs {

struct DialogServices {
  // The dialog layer of the run; nullptr (or an empty function) when no dialog was ever loaded.
  std::function<DialogUi*()> dialogs;
  // What binding works with, alive for the whole run because bound controls keep it. The commands
  // bring its language and silent flag up to date with the run before every binding.
  std::function<DialogEnvironment*()> environment;
  // BindDialog and UnbindDialog in a real run; tests record the calls instead.
  std::function<void(DialogForm&, DialogEnvironment&)> bind;
  std::function<void(DialogForm&, DialogEnvironment&)> unbind;
  // A message box owned by the window (0: none); a box whose owner is gone is shown without one.
  // Returns the button pressed (IDOK = 1 ... IDNO = 7).
  std::function<int(std::intptr_t owner, std::string_view text, std::string_view caption, unsigned style)> messageBox;
  // The hidden main window (tray icon and balloon); nullptr or empty when there is none.
  std::function<MainWindowUi*()> mainWindow;
  // The run's progress display (taskbar attention and overlay); nullptr or empty when none.
  std::function<ProgressDisplay*()> progress;
};

// The result text a display stores in its result variable; nullopt for the codes that leave the
// variable unchanged (1, 3, 4, 5 and anything unknown).
std::optional<std::string> ResultText(int code, std::string_view customText);

void RegisterDialogCommands(script::CommandTable& table, DialogServices services);

}  // namespace vantrel::dialogs
