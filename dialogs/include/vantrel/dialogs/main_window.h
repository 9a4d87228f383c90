#pragma once
// The hidden main window as the script commands see it: the tray icon with its balloon, and the
// owner window (the modeless dialog) hidden to and restored from the tray. On Windows it is the
// never-shown window that owns the tray icon, the image lists, the thumbnail button and the timers
// of the taskbar (dialogs/win/main_window.h); host tests use a recording fake.

#include <cstdint>
#include <string_view>

namespace vantrel::dialogs {

enum class BalloonIcon : int { kNone = -1, kInformation = 0, kWarning = 1, kError = 2 };

class MainWindowUi {
 public:
  virtual ~MainWindowUi() = default;

  // The tray icon: made visible with that hint (the product's title) or hidden.
  virtual void ShowTrayIcon(std::string_view hint) = 0;
  virtual void HideTrayIcon() = 0;
  // Only true when the icon really exists in the notification area.
  virtual bool TrayIconVisible() const = 0;
  // Shows a balloon from the tray icon (made visible with the hint first) for timeoutMs.
  virtual void ShowBalloon(std::string_view title, std::string_view text, BalloonIcon icon, int timeoutMs,
                           std::string_view hint) = 0;
  // Switches the taskbar attention state off again after intervalMs (the balloon's time-out).
  virtual void StartAttentionTimer(int intervalMs) = 0;

  // Minimised to the tray: the owner window is hidden and a dialog shown meanwhile is only
  // remembered (the pending window) until the user restores. Entered only while the tray icon
  // exists; otherwise the pages keep showing.
  virtual void MinimiseToTray(std::intptr_t ownerWindow) = 0;
  // Shows, raises, restores and foregrounds the owner window and leaves the minimised state.
  virtual void RestoreOwnerWindow(std::intptr_t ownerWindow) = 0;
  virtual bool MinimisedToTray() const = 0;
};

}  // namespace vantrel::dialogs
