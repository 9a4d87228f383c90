#pragma once
// The dialog layer of a run on Windows: the table of loaded dialog windows, their display with
// placement and the modal loop, and their end.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/dialogs/dialog_ui.h"
#include "vantrel/dialogs/form_object.h"

namespace vantrel::dialogs::win {

class MainWindow;

class DialogLayer : public DialogUi {
 public:
  // Remembers the support folder (a trailing backslash is ensured) and marks the next dialog as
  // the first one shown (it is centred).
  static std::unique_ptr<DialogLayer> Create(std::string supportFolder);

  // Loads the definition file as the dialog of that name, replacing an earlier one; returns the
  // window. Throws FormError or std::runtime_error naming what failed (never leaves a half-made
  // window in the table).
  virtual HWND LoadDialog(std::string_view name, const std::string& definitionPath) = 0;
  // The window of the dialog on screen, nullptr when none.
  virtual HWND VisibleWindow() const = 0;
  // Destroys every dialog window.
  virtual void FreeDialogs() = 0;

  // Loads a definition already read (the root object) under that name, as LoadDialog does after
  // reading the file; the key is the definition's file name and rulesLines its rules file.
  virtual HWND LoadDefinition(std::string_view name, const FormObject& root, std::string key,
                              const std::vector<std::string>& rulesLines) = 0;
  // Keyboard navigation of the dialog on screen for a message loop outside the modal display
  // (a modeless dialog while the script runs): true when the message was handled.
  virtual bool PreTranslate(MSG& message) = 0;

  // What every dialog window calls back into the run: the poll timer's tick (once a second, for
  // the window on screen) and the taskbar attention around the product information box. Applies to
  // the windows loaded before and after.
  struct WindowHandlers {
    std::function<void()> pollTimer;
    std::function<void(bool on)> taskbarAttention;
  };
  virtual void SetWindowHandlers(WindowHandlers handlers) = 0;
  // The dialog on screen was displayed modeless: the script runs while it shows.
  virtual bool ModelessShowing() const = 0;
  // The hidden main window (made after the layer), nullptr for none: minimising a page with the
  // tray icon showing hides it to the tray, a page shown meanwhile only becomes the pending window,
  // and a close request restores from the tray.
  virtual void SetMainWindow(MainWindow* mainWindow) = 0;
};

}  // namespace vantrel::dialogs::win
