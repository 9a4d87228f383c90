#pragma once
// The dialog layer as the script commands see it: the table of loaded dialogs and their display.
// The Windows layer implements it with real windows; host tests with a recording fake.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "vantrel/dialogs/component.h"

namespace vantrel::dialogs {

struct ShowOutcome {
  ShowOutcome() = default;
  // Implicit so that fakes and tables can write an outcome as {6} or {8, "Custom"}.
  ShowOutcome(int resultCode, std::string text = {}, std::intptr_t handle = 0)  // NOLINT(google-explicit-constructor)
      : code(resultCode), customText(std::move(text)), window(handle) {}

  int code = -1;             // the dialog's result code when the display ended
  std::string customText;    // code 8: the pressing control's name
  std::intptr_t window = 0;  // the dialog's window handle
};

class DialogUi {
 public:
  virtual ~DialogUi() = default;
  // The dialog loaded under that name (the command's line index in decimal), nullptr when none.
  virtual DialogForm* FindDialog(std::string_view name) = 0;
  // Shows the dialog: a modal display returns when its result code leaves -1 (or its window is
  // gone: code 2); a modeless one returns at once with code 0.
  virtual ShowOutcome ShowDialog(std::string_view name, bool modal) = 0;
  // Hides the dialog (closing allowed) if it is showing.
  virtual void HideDialog(std::string_view name) = 0;
  // Freezes drawing of the modeless dialog on screen, if any, while it is rebound.
  virtual void FreezeModeless(bool frozen) = 0;
  // The dialog being displayed: the one a modal display waits on or a modeless display left on
  // screen (cleared when a modal display ends and by HideDialog); nullptr when none.
  virtual DialogForm* CurrentDialog() = 0;
  // The dialog was unbound (lazily, before the next binding): its window is hidden together with
  // the dialog on screen at the next page switch and by HideDialog, wherever it was left showing.
  virtual void DialogUnbound(std::string_view /*name*/) {}
};

}  // namespace vantrel::dialogs
