#pragma once
// What the dialog commands share: the per-run navigation state and the registration of each
// command family.

#include <cstdint>
#include <memory>
#include <string>

#include "vantrel/dialogs/dialog_commands.h"

namespace vantrel::dialogs::detail {

using SharedServices = std::shared_ptr<const DialogServices>;

// Navigation between the dialogs of one run (a run extension). Unbinding is lazy: a modal dialog
// stays bound until the next display binds, so what the user typed is still in the variables the
// script reads after it; a modeless one stays bound (and keeps writing variables) until
// "Hide Dialog".
struct DialogRunState {
  std::string lastDisplayed;
  std::string pendingUnbind;
  // The dialog a modeless display left on screen; a modal display clears it when it returns.
  std::string current;
  // The owner of message boxes: the modeless dialog's window, 0 when none.
  std::intptr_t ownerWindow = 0;
};

// "MessageBox".
void RegisterMessageBoxCommand(script::CommandTable& table, const SharedServices& services);
// "System Tray" and "MessageBalloon".
void RegisterTrayCommands(script::CommandTable& table, const SharedServices& services);

}  // namespace vantrel::dialogs::detail
