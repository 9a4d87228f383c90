#pragma once
// The hidden main window of a run on Windows: never shown, it owns what must outlive the pages.
// The tray icon with its balloon and click, the setup minimised to the tray (a page shown
// meanwhile is only remembered as the pending window), the image lists of the taskbar pictures,
// and the timers of the taskbar button: the attention switched off when a balloon expires, the
// thumbnail button installed (and retried) after a page shows, and the queue of files to pin.
//
// Workers that stop answering are not this window's business: the worker owner's watchdog gives
// up waiting for them (worker_thread.h); nothing here ends a thread.

#include <windows.h>

#include <commctrl.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "vantrel/dialogs/component.h"
#include "vantrel/dialogs/main_window.h"
#include "vantrel/dialogs/progress_display.h"
#include "vantrel/dialogs/taskbar.h"
#include "vantrel/msi/component_list.h"

namespace vantrel::dialogs::win {

inline constexpr const char* kMainWindowClassName = "VantrelMainWindow";
// The message the tray icon sends its clicks with (lParam: the mouse message).
inline constexpr UINT kTrayIconMessage = WM_APP + 0x51;
inline constexpr const char* kThumbnailTooltip = "About Vantrel";
// The timers' intervals.
inline constexpr UINT kThumbnailRetryMs = 314;
inline constexpr UINT kPinQueueMs = 100;

// The component tree's node images (ImageList): 32 pixels wide, drawn at run time.
inline constexpr int kNodeImageWidth = 32;
inline constexpr int kNodeImageHeight = 16;

// The component-state menu's item identifiers (TrackPopupMenu answers them).
inline constexpr UINT kMenuInstall = 1;
inline constexpr UINT kMenuInstallEntireFeature = 2;
inline constexpr UINT kMenuEntireUnavailable = 3;

struct MainWindowServices {
  // The page on screen (the taskbar window), nullptr when none. Required.
  std::function<HWND()> visibleWindow;
  // The taskbar button; nullptr or not Available(): no thumbnail button.
  Taskbar* taskbar = nullptr;
  // Attention and overlay state of the taskbar button; nullptr: none to switch or re-apply.
  ProgressDisplay* progress = nullptr;
  // The icon of the tray and the taskbar pictures; nullptr: the launcher's icon (resource 1), or
  // the system's application icon.
  HICON icon = nullptr;
};

class MainWindow final : public MainWindowUi {
 public:
  // Throws std::runtime_error naming what failed (window class, window).
  static std::unique_ptr<MainWindow> Create(MainWindowServices services);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void ShowTrayIcon(std::string_view hint) override;
  void HideTrayIcon() override;
  bool TrayIconVisible() const override { return iconVisible_; }
  void ShowBalloon(std::string_view title, std::string_view text, BalloonIcon icon, int timeoutMs,
                   std::string_view hint) override;
  void StartAttentionTimer(int intervalMs) override;
  void MinimiseToTray(std::intptr_t ownerWindow) override;
  void RestoreOwnerWindow(std::intptr_t ownerWindow) override;
  bool MinimisedToTray() const override { return minimised_; }

  HWND Handle() const noexcept { return window_.get(); }
  // The dialog layer, while minimised to the tray: the page shown instead of showing it.
  void SetPendingWindow(HWND window) noexcept { pending_ = window; }
  HWND PendingWindow() const noexcept { return pending_; }
  // A click or double-click on the tray icon (and a close request while the icon shows): the
  // pending page and the page on screen come back to the front.
  void RestoreFromTray();
  // Each page's show: the thumbnail button is installed, and the taskbar state re-applied, a
  // moment later (the taskbar makes the button of a newly shown window asynchronously).
  void StartThumbnailTimer();
  // Any thread: a file to pin to the taskbar.
  void QueuePin(std::string path);

  // The component-state menu (Popup) over a component tree's selected node, where the tree asks
  // for it: at the cursor after a mouse-up on a node's icon, below the node after the context-menu
  // key. The captions are the message table's (message(112) to message(114); an empty function
  // gives the English ones) as they are now, so a language chosen since shows. kNone when the
  // menu closed without a choice, or the tree has no node to show it over.
  msi::ComponentMenuItem ShowComponentMenu(Component& tree, const std::function<std::string(std::size_t)>& message);

  // The component tree's node images: 0 not selected, 1 selected.
  HIMAGELIST NodeImages() const noexcept { return nodeImages_.get(); }
  // The 24-pixel thumbnail pictures and the 32-pixel overlay pictures; image 0 is the icon.
  HIMAGELIST ThumbnailImages() const noexcept { return thumbnailImages_.get(); }
  HIMAGELIST OverlayImages() const noexcept { return overlayImages_.get(); }

 private:
  struct ImageListClose {
    void operator()(HIMAGELIST list) const noexcept { ::ImageList_Destroy(list); }
  };
  using UniqueImageList = std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListClose>;
  struct WindowClose {
    void operator()(HWND window) const noexcept { ::DestroyWindow(window); }
  };
  using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowClose>;
  class PinQueue;

  explicit MainWindow(MainWindowServices services);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool Notify(DWORD action, UINT flags, std::string_view hint);
  Taskbar* UsableTaskbar() const;
  ProgressDisplay* Progress() const;
  void OnThumbnailTimer();
  void OnPinTimer();

  MainWindowServices services_;
  OwnedWindow window_;
  HICON icon_ = nullptr;
  UniqueImageList thumbnailImages_;
  UniqueImageList overlayImages_;
  UniqueImageList nodeImages_;
  struct MenuClose {
    void operator()(HMENU menu) const noexcept { ::DestroyMenu(menu); }
  };
  std::unique_ptr<std::remove_pointer_t<HMENU>, MenuClose> popup_;
  UINT taskbarCreatedMessage_ = 0;
  bool iconVisible_ = false;
  std::string hint_;
  bool minimised_ = false;
  HWND pending_ = nullptr;
  // Windows whose thumbnail button the taskbar has (it takes only one set per window).
  std::vector<HWND> thumbnailWindows_;
  std::unique_ptr<PinQueue> pins_;
};

// Where a component tree shows its component-state menu, in screen coordinates: the point of the
// mouse-up that asked for it, or below the selected node after the context-menu key. nullopt when
// the component is no tree view or nothing is selected.
std::optional<POINT> ComponentMenuAnchor(const Component& tree);

// The node images of the run's hidden main window, which component trees show; nullptr while there
// is none (the nodes then have no pictures).
HIMAGELIST ComponentNodeImages() noexcept;

}  // namespace vantrel::dialogs::win
