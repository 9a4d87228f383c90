// The hidden main window with real pages: the tray icon as the shell holds it, the setup put away
// in the tray by a script or by the user and brought back by a click on the icon, and the
// taskbar's thumbnail button.
#include <windows.h>

#include <functional>
#include <memory>
#include <shellapi.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_page.h"
#include "vantrel/dialogs/dialog_commands.h"
#include "vantrel/dialogs/testing/recording_taskbar.h"
#include "vantrel/dialogs/win/dialog_layer.h"
#include "vantrel/dialogs/win/main_window.h"
#include "vantrel/script/mscriptexec.h"
#include "vantrel/script/testing/captured_log.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/test_script.h"
#include "vantrel/testing/box_answerer.h"

namespace vantrel::dialogs::win {
namespace {

using namespace test_page;  // NOLINT: the page builders

// Asks the shell whether it holds the main window's icon: only an existing icon can be changed.
bool ShellHasIcon(HWND mainWindow) {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = mainWindow;
  data.uID = 1;
  data.uFlags = NIF_TIP;
  lstrcpynA(data.szTip, "probe", sizeof data.szTip);
  return ::Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

void PumpFor(DWORD milliseconds) {
  const DWORD start = ::GetTickCount();
  do {
    MSG message{};
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
    ::Sleep(10);
  } while (::GetTickCount() - start < milliseconds);
}

// Refuses the first thumbnail buttons, as a taskbar that has not made the window's button yet does.
class SlowTaskbar final : public testing::RecordingTaskbar {
 public:
  bool AddThumbnailButton(std::intptr_t window, std::string_view tooltip) override {
    (void)RecordingTaskbar::AddThumbnailButton(window, tooltip);
    return refusals-- <= 0;
  }
  int refusals = 0;
};

ProgressDisplay MakeProgress(DialogEnvironment& environment, Taskbar& taskbar, std::function<std::intptr_t()> window) {
  ProgressDisplayServices services;
  services.environment = &environment;
  services.taskbar = &taskbar;
  services.taskbarWindow = std::move(window);
  return ProgressDisplay(std::move(services));
}

class TrayPages : public ::testing::Test {
 protected:
  TrayPages() : layer(DialogLayer::Create("C:\\")) {
    environment.store = &store;
    MainWindowServices services;
    services.visibleWindow = [this] { return layer->VisibleWindow(); };
    services.taskbar = &taskbar;
    services.progress = &progress;
    mainWindow = MainWindow::Create(std::move(services));
    layer->SetMainWindow(mainWindow.get());
  }
  ~TrayPages() override {
    layer->SetMainWindow(nullptr);
    layer->FreeDialogs();
  }

  HWND Load(const std::string& name, const std::string& caption) {
    return layer->LoadDefinition(name, TestPage(caption), name + ".dfm", {});
  }

  script::TVariableManager store;
  DialogEnvironment environment;
  SlowTaskbar taskbar;
  ProgressDisplay progress =
      MakeProgress(environment, taskbar, [this] { return reinterpret_cast<std::intptr_t>(layer->VisibleWindow()); });
  std::unique_ptr<DialogLayer> layer;
  std::unique_ptr<MainWindow> mainWindow;
};

TEST_F(TrayPages, TrayIconExistsInTheShellWhileShown) {
  HWND main = mainWindow->Handle();
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(::IsWindowVisible(main));
  EXPECT_FALSE(ShellHasIcon(main));
  mainWindow->ShowTrayIcon("Tray Setup");
  ASSERT_TRUE(mainWindow->TrayIconVisible());
  EXPECT_TRUE(ShellHasIcon(main));
  // Showing it again only changes the hint; a balloon needs the icon and keeps it.
  mainWindow->ShowTrayIcon("Tray Setup 2");
  mainWindow->ShowBalloon("Title", "Text", BalloonIcon::kWarning, 10000, "Tray Setup");
  EXPECT_TRUE(mainWindow->TrayIconVisible());
  mainWindow->HideTrayIcon();
  EXPECT_FALSE(mainWindow->TrayIconVisible());
  EXPECT_FALSE(ShellHasIcon(main));
  // The run's end removes an icon left showing.
  mainWindow->ShowTrayIcon("Tray Setup");
  layer->SetMainWindow(nullptr);
  mainWindow.reset();
  EXPECT_FALSE(ShellHasIcon(main));
}

// A script minimises its modeless page to the tray, shows the next page meanwhile (it stays away)
// and restores: the page on screen then is the new one.
TEST_F(TrayPages, SystemTrayCommandPutsTheModelessPageAwayAndBringsTheNextBack) {
  script::CommandTable commands;
  script::RegisterInterpreterCommands(commands);
  DialogServices services;
  services.dialogs = [this]() -> DialogUi* { return layer.get(); };
  services.mainWindow = [this]() -> MainWindowUi* { return mainWindow.get(); };
  RegisterDialogCommands(commands, std::move(services));
  std::vector<std::string> seen;
  HWND first = nullptr;
  HWND second = nullptr;
  commands.Register("Probe", [&](script::CommandContext&) {
    seen.push_back(std::string(::IsWindowVisible(first) ? "first shown" : "first hidden") + ", " +
                   (::IsWindowVisible(second) ? "second shown" : "second hidden") +
                   (mainWindow->MinimisedToTray() ? ", in tray" : ""));
  });
  const script::CompiledScript compiled = script::testing::MakeScript({
      "Set Variable|TITLE|Tray Setup",
      "Display Dialog|first|RES|FALSE",
      "Probe",
      "System Tray|TRUE",
      "Probe",
      "Display Dialog|second|RES|FALSE",
      "Probe",
      "System Tray|FALSE|FALSE|FALSE|TRUE",
      "Probe",
  });
  first = Load("1", "First tray page");
  second = Load("5", "Second tray page");
  script::TVariableManager store;
  script::testing::FakeRunHost host;
  const script::RunOutcome outcome = script::RunScript(compiled, store, host, commands, script::RunEnvironment{});
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  EXPECT_EQ(seen, (std::vector<std::string>{"first shown, second hidden", "first hidden, second hidden, in tray",
                                            "first hidden, second hidden, in tray", "first hidden, second shown"}));
  EXPECT_FALSE(mainWindow->TrayIconVisible());
  EXPECT_EQ(layer->VisibleWindow(), second);
}

// The user minimises a page while the tray icon shows; the modal page the script displays next
// waits unseen until the icon is clicked.
TEST_F(TrayPages, UserMinimisesToTheTrayAndTheIconsClickBringsThePendingPage) {
  HWND first = Load("1", "Minimised page");
  HWND second = Load("2", "Pending page");
  DialogForm& pending = *layer->FindDialog("2");
  pending.FindComponent("btnNext")->SetHandler(ComponentEvent::kClick, [&pending] { pending.result = 6; });
  (void)layer->ShowDialog("1", false);
  mainWindow->ShowTrayIcon("Tray Setup");
  ::SendMessageA(first, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(::IsWindowVisible(first));
  ASSERT_TRUE(mainWindow->MinimisedToTray());

  bool secondHiddenWhilePending = false;
  bool secondShownAfterClick = false;
  std::thread user([&] {
    ::Sleep(400);
    secondHiddenWhilePending = !::IsWindowVisible(second) && mainWindow->PendingWindow() == second;
    ::PostMessageA(mainWindow->Handle(), kTrayIconMessage, 1, WM_LBUTTONUP);
    for (int i = 0; i < 100 && !secondShownAfterClick; ++i) {
      ::Sleep(50);
      secondShownAfterClick = ::IsWindowVisible(second) != FALSE;
    }
    ::PostMessageA(reinterpret_cast<HWND>(pending.FindComponent("btnNext")->NativeHandle()), BM_CLICK, 0, 0);
  });
  const ShowOutcome outcome = layer->ShowDialog("2", true);
  user.join();
  EXPECT_EQ(outcome.code, 6);
  EXPECT_TRUE(secondHiddenWhilePending);
  EXPECT_TRUE(secondShownAfterClick);
  EXPECT_FALSE(mainWindow->MinimisedToTray());
  EXPECT_FALSE(::IsWindowVisible(first));
}

TEST_F(TrayPages, PageHiddenWhileInTheTrayStaysHiddenAfterTheClick) {
  HWND first = Load("1", "Tray page");
  HWND second = Load("2", "Hidden meanwhile");
  (void)layer->ShowDialog("1", false);
  mainWindow->ShowTrayIcon("Tray Setup");
  mainWindow->MinimiseToTray(reinterpret_cast<std::intptr_t>(first));
  (void)layer->ShowDialog("2", false);
  ASSERT_EQ(mainWindow->PendingWindow(), second);
  layer->HideDialog("2");
  ::SendMessageA(mainWindow->Handle(), kTrayIconMessage, 1, WM_LBUTTONUP);
  EXPECT_FALSE(mainWindow->MinimisedToTray());
  EXPECT_FALSE(::IsWindowVisible(second));
  EXPECT_FALSE(::IsWindowVisible(first));
}

TEST_F(TrayPages, MinimisingWithoutTheTrayIconKeepsThePageAndACloseRequestRestoresFromTheTray) {
  HWND page = Load("1", "Closing page");
  (void)layer->ShowDialog("1", false);
  ::SendMessageA(page, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(mainWindow->MinimisedToTray());
  EXPECT_TRUE(::IsWindowVisible(page));
  ::SendMessageA(page, WM_SYSCOMMAND, SC_RESTORE, 0);

  mainWindow->ShowTrayIcon("Tray Setup");
  ::SendMessageA(page, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(mainWindow->MinimisedToTray());
  ASSERT_FALSE(::IsWindowVisible(page));
  // The close box of the taskbar button asks the hidden page to close.
  ::SendMessageA(page, WM_CLOSE, 0, 0);
  EXPECT_FALSE(mainWindow->MinimisedToTray());
  EXPECT_TRUE(::IsWindowVisible(page));
  EXPECT_FALSE(::IsIconic(page));
}

TEST_F(TrayPages, ThumbnailButtonIsRetriedUntilTheTaskbarTakesItAndItsClickShowsTheAboutBox) {
  HWND page = Load("1", "Thumbnail page");
  DialogForm& dialog = *layer->FindDialog("1");
  bool cancelled = false;
  dialog.FindComponent("btnCancel")->SetHandler(ComponentEvent::kClick, [&cancelled] { cancelled = true; });
  taskbar.refusals = 2;
  store.Assign("TITLE", "Tray Setup", "test");
  progress.SetTaskbarOverlay(true);
  progress.SetTaskbarAttention(true, false);
  (void)taskbar.Take();
  (void)layer->ShowDialog("1", false);
  PumpFor(1500);
  // Once the button is there, the overlay and the attention state are given to the window again.
  const std::string w = std::to_string(reinterpret_cast<std::intptr_t>(page));
  const std::string button = "thumbnail " + w + " About Vantrel";
  EXPECT_EQ(taskbar.Take(),
            (std::vector<std::string>{button, button, button, "overlay " + w + " on Tray Setup", "state " + w + " 8"}));
  // Shown again: the window has its button already; the state is re-applied all the same.
  (void)layer->ShowDialog("1", false);
  PumpFor(600);
  EXPECT_EQ(taskbar.Take(), (std::vector<std::string>{"overlay " + w + " on Tray Setup", "state " + w + " 8"}));

  vantrel::testing::BoxAnswerer answerer("Vantrel Wizard", IDOK);
  // The button's id is the taskbar's choice: even the one Escape uses must not cancel the page.
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0x1800), 0);
  answerer.Join();
  EXPECT_NE(answerer.Box(), nullptr);
  EXPECT_EQ(answerer.Owner(), page);
  EXPECT_FALSE(cancelled);
}

TEST_F(TrayPages, AttentionGoesOffWhenTheBalloonTimeRunsOut) {
  (void)Load("1", "Balloon page");
  (void)layer->ShowDialog("1", false);
  progress.SetTaskbarAttention(true, false);
  mainWindow->StartAttentionTimer(200);
  EXPECT_TRUE(progress.AttentionOn());
  PumpFor(600);
  EXPECT_FALSE(progress.AttentionOn());
}

// Workers queue files to pin; the window's own thread takes every one of them off the queue.
TEST_F(TrayPages, PinRequestsFromWorkersAreTakenOnTheWindowsThread) {
  script::testing::CapturedLog log;
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([this, i] { mainWindow->QueuePin("C:\\Product\\tool" + std::to_string(i) + ".exe"); });
  }
  for (std::thread& worker : workers) worker.join();
  PumpFor(400);
  int taken = 0;
  for (const std::string& line : log.lines) taken += line.find("Pin to taskbar") != std::string::npos ? 1 : 0;
  EXPECT_EQ(taken, 4);
  PumpFor(300);
  EXPECT_EQ(log.lines.size(), 4u) << "each request is taken once";
}

}  // namespace
}  // namespace vantrel::dialogs::win
