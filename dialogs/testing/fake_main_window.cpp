/*
 * Records each call as one text line in calls and keeps the tray and window state tests ask about.
 * Showing the icon or a balloon sets iconVisible to trayAvailable, so without a tray the icon
 * stays hidden, hiding clears it, and minimise and restore set and clear minimised. The attention
 * timer is only recorded.
 */
#include "vantrel/dialogs/testing/fake_main_window.h"

namespace vantrel::dialogs::testing {

void FakeMainWindow::ShowTrayIcon(std::string_view hint) {
  calls.push_back("icon " + std::string(hint));
  iconVisible = trayAvailable;
}

void FakeMainWindow::HideTrayIcon() {
  calls.emplace_back("hide icon");
  iconVisible = false;
}

void FakeMainWindow::ShowBalloon(std::string_view title, std::string_view text, BalloonIcon icon, int timeoutMs,
                                 std::string_view hint) {
  // The icon enum is written as its integer value, and the parts are separated by "|".
  calls.push_back("balloon " + std::string(title) + "|" + std::string(text) + "|" +
                  std::to_string(static_cast<int>(icon)) + "|" + std::to_string(timeoutMs) + "|" + std::string(hint));
  // A balloon shows the icon too, unless trayAvailable is false.
  iconVisible = trayAvailable;
}

void FakeMainWindow::StartAttentionTimer(int intervalMs) {
  calls.push_back("attention timer " + std::to_string(intervalMs));
}

void FakeMainWindow::MinimiseToTray(std::intptr_t ownerWindow) {
  calls.push_back("minimise " + std::to_string(ownerWindow));
  minimised = true;
}

void FakeMainWindow::RestoreOwnerWindow(std::intptr_t ownerWindow) {
  calls.push_back("restore " + std::to_string(ownerWindow));
  minimised = false;
}

}  // namespace vantrel::dialogs::testing
