#pragma once
// A hidden main window that only records what the commands asked of it, one text line per call,
// with a tray icon whose existence the test decides (a shell without a notification area refuses
// the icon).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/dialogs/main_window.h"

namespace vantrel::dialogs::testing {

class FakeMainWindow final : public MainWindowUi {
 public:
  void ShowTrayIcon(std::string_view hint) override;
  void HideTrayIcon() override;
  bool TrayIconVisible() const override { return iconVisible; }
  void ShowBalloon(std::string_view title, std::string_view text, BalloonIcon icon, int timeoutMs,
                   std::string_view hint) override;
  void StartAttentionTimer(int intervalMs) override;
  void MinimiseToTray(std::intptr_t ownerWindow) override;
  void RestoreOwnerWindow(std::intptr_t ownerWindow) override;
  bool MinimisedToTray() const override { return minimised; }

  // False: ShowTrayIcon is refused, as by a shell without a notification area.
  bool trayAvailable = true;
  bool iconVisible = false;
  bool minimised = false;
  // "icon <hint>", "hide icon", "balloon <title>|<text>|<icon>|<ms>|<hint>", "attention timer <ms>",
  // "minimise <owner>", "restore <owner>".
  std::vector<std::string> calls;
};

}  // namespace vantrel::dialogs::testing
