// "System Tray" and "MessageBalloon": the tray icon of the hidden main window, the setup minimised
// to it and restored from it, and balloons shown from it.

#include <algorithm>
#include <cstdint>
#include <string>

#include "dialog_commands_internal.h"
#include "vantrel/script/condition.h"
#include "vantrel/script/script_error.h"

namespace vantrel::dialogs::detail {

namespace {

using script::CommandContext;

constexpr std::string_view kTitle = "TITLE";

// Parameters of "System Tray": four flags, each handled in this order.
constexpr std::size_t kParamMinimise = 1;
constexpr std::size_t kParamShowIcon = 2;
constexpr std::size_t kParamRestore = 3;
constexpr std::size_t kParamRemoveIcon = 4;

// Parameters of "MessageBalloon".
constexpr std::size_t kParamBalloonTitle = 1;
constexpr std::size_t kParamBalloonText = 2;
constexpr std::size_t kParamBalloonIcon = 3;
constexpr std::size_t kParamBalloonTimeout = 4;

constexpr int kShortestBalloonSeconds = 10;
constexpr int kLongestBalloonSeconds = 30;

// A balloon's icon stays what the previous balloon had when the script names none of the known ones.
struct BalloonRunState {
  BalloonIcon icon = BalloonIcon::kNone;
};

MainWindowUi* MainWindow(const DialogServices& services) {
  return services.mainWindow ? services.mainWindow() : nullptr;
}

ProgressDisplay* Progress(const DialogServices& services) { return services.progress ? services.progress() : nullptr; }

// Only the exact text counts: "true" or "1" leave the flag off.
bool ExactlyTrue(const CommandContext& command, std::size_t k) { return command.Expanded(k) == "TRUE"; }

int IntegerParameter(const CommandContext& command, std::size_t k, std::string_view what) {
  const std::string text = command.Expanded(k);
  const std::optional<std::int32_t> value = script::ParseInt32(text);
  if (!value)
    throw script::ScriptError("MessageBalloon: the " + std::string(what) + " \"" + text + "\" is not a number");
  return *value;
}

void ShowTrayIcon(const CommandContext& command, MainWindowUi& mainWindow, ProgressDisplay* progress) {
  mainWindow.ShowTrayIcon(command.Store().Get(kTitle));
  if (progress != nullptr) progress->SetTaskbarOverlay(true);
}

void SystemTray(CommandContext& command, const DialogServices& services) {
  MainWindowUi* mainWindow = MainWindow(services);
  if (mainWindow == nullptr) return;
  ProgressDisplay* progress = Progress(services);
  const std::intptr_t owner = command.Extension<DialogRunState>().ownerWindow;
  const bool silent = command.Silent();
  if (ExactlyTrue(command, kParamMinimise)) {
    if (!silent) ShowTrayIcon(command, *mainWindow, progress);
    // Without an icon to click the user could never bring the pages back: they keep showing.
    if (mainWindow->TrayIconVisible()) mainWindow->MinimiseToTray(owner);
  }
  if (ExactlyTrue(command, kParamShowIcon) && !silent) ShowTrayIcon(command, *mainWindow, progress);
  if (ExactlyTrue(command, kParamRestore)) mainWindow->RestoreOwnerWindow(owner);
  if (ExactlyTrue(command, kParamRemoveIcon)) {
    mainWindow->HideTrayIcon();
    if (progress != nullptr) progress->SetTaskbarOverlay(false);
    mainWindow->RestoreOwnerWindow(owner);
  }
}

void MessageBalloon(CommandContext& command, const DialogServices& services) {
  const std::string title = command.Translated(kParamBalloonTitle, 1);
  const std::string text = command.Translated(kParamBalloonText, 2);
  const int iconCode = IntegerParameter(command, kParamBalloonIcon, "icon");
  const int seconds = std::clamp(IntegerParameter(command, kParamBalloonTimeout, "time-out"), kShortestBalloonSeconds,
                                 kLongestBalloonSeconds);
  if (command.Silent()) return;
  MainWindowUi* mainWindow = MainWindow(services);
  if (mainWindow == nullptr) return;

  auto& state = command.Extension<BalloonRunState>();
  if (iconCode >= static_cast<int>(BalloonIcon::kInformation) && iconCode <= static_cast<int>(BalloonIcon::kError)) {
    state.icon = static_cast<BalloonIcon>(iconCode);
  }
  const int timeoutMs = seconds * 1000;
  mainWindow->ShowBalloon(title, text, state.icon, timeoutMs, command.Store().Get(kTitle));
  // The taskbar button asks for attention for as long as the balloon shows.
  if (ProgressDisplay* progress = Progress(services)) progress->SetTaskbarAttention(true, false);
  mainWindow->StartAttentionTimer(timeoutMs);
}

}  // namespace

void RegisterTrayCommands(script::CommandTable& table, const SharedServices& services) {
  table.Register("System Tray", [services](CommandContext& c) { SystemTray(c, *services); });
  table.Register("MessageBalloon", [services](CommandContext& c) { MessageBalloon(c, *services); });
}

}  // namespace vantrel::dialogs::detail
