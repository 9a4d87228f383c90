/*
 * Runs a hidden top-level window that owns the tray icon, three one-shot timers, a cross-thread
 * queue of pin requests, the component popup menu and the image lists shown by component trees.
 * Create registers the class, creates the window and stores the MainWindow pointer in
 * GWLP_USERDATA, so WindowProc can hand each message to OnMessage; it also sets the file-wide
 * current pointer that ComponentNodeImages reads. iconVisible_ and hint_ track the tray icon so it
 * can be added again when the shell restarts. Worker threads call QueuePin, and the window's own
 * thread drains the queue when the pin timer fires. The destructor and WM_NCDESTROY both clear
 * GWLP_USERDATA, so messages that arrive later go to DefWindowProcA.
 */
#include "vantrel/dialogs/win/main_window.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <shellapi.h>
#include <stdexcept>
#include <utility>

#include "vantrel/platform/unique_resource.h"
#include "vantrel/script/diagnostic_log.h"

namespace vantrel::dialogs::win {

namespace {

// The tray icon's id within this window; each Shell_NotifyIconA call names it.
constexpr UINT kTrayIconId = 1;
// Timer ids only need to differ from one another on this window.
constexpr UINT_PTR kAttentionTimer = 1;
constexpr UINT_PTR kThumbnailTimer = 2;
constexpr UINT_PTR kPinTimer = 3;
// Posted by QueuePin: timers belong to the window's thread.
constexpr UINT kPinQueuedMessage = WM_APP + 0x52;

// An existing class is reused. ERROR_CLASS_ALREADY_EXISTS is also accepted, in case the class was
// registered between the check and the call.
void RegisterMainWindowClass(WNDPROC procedure) {
  const HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (::GetClassInfoExA(instance, kMainWindowClassName, &existing)) return;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kMainWindowClassName;
  if (!::RegisterClassExA(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("cannot register the main window class, error " + std::to_string(::GetLastError()));
  }
}

// Copies at most N-1 characters and always ends with a null. Example: N 8 with "abcdefghij" stores
// "abcdefg".
template <std::size_t N>
void CopyText(char (&field)[N], std::string_view text) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.data(), length, field);
  field[length] = '\0';
}

// kNone and any value not listed give NIIF_NONE.
DWORD BalloonFlags(BalloonIcon icon) {
  switch (icon) {
    case BalloonIcon::kInformation:
      return NIIF_INFO;
    case BalloonIcon::kWarning:
      return NIIF_WARNING;
    case BalloonIcon::kError:
      return NIIF_ERROR;
    case BalloonIcon::kNone:
      break;
  }
  return NIIF_NONE;
}

// The run's hidden main window, whose node images every component tree shows.
MainWindow* current = nullptr;

// Used as the mask colour: ImageList_AddMasked makes pixels of this colour transparent.
constexpr COLORREF kTransparent = RGB(255, 0, 255);

// The brush is wrapped in UniqueGdiObject, so it is released when the function returns.
void Fill(HDC dc, RECT rect, COLORREF color) {
  const platform::UniqueGdiObject brush(::CreateSolidBrush(color));
  ::FillRect(dc, &rect, static_cast<HBRUSH>(brush.get()));
}

// A drive with a light: green when the component is installed, a red cross over it when not; the
// small arrow beside it says that a click opens the component's menu.
platform::UniqueGdiObject DrawNodeImage(bool selected) {
  const platform::UniqueScreenDc screen(::GetDC(nullptr));
  const platform::UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
  platform::UniqueGdiObject bitmap(::CreateCompatibleBitmap(screen.get(), kNodeImageWidth, kNodeImageHeight));
  // An empty object is returned when the DC or the bitmap cannot be made; Create then adds nothing
  // for that image.
  if (!dc || !bitmap) return {};
  // The bitmap is selected into the memory DC only while drawing. It is put back out of the DC at
  // the end, because a bitmap still selected into a DC cannot be copied into an image list.
  const HGDIOBJ previous = ::SelectObject(dc.get(), bitmap.get());
  // Everything not drawn later keeps the key colour and shows as transparent.
  Fill(dc.get(), RECT{0, 0, kNodeImageWidth, kNodeImageHeight}, kTransparent);
  Fill(dc.get(), RECT{2, 4, 22, 13}, RGB(96, 96, 96));
  Fill(dc.get(), RECT{3, 5, 21, 12}, RGB(208, 208, 208));
  if (selected) {
    Fill(dc.get(), RECT{15, 8, 19, 11}, RGB(0, 176, 0));
  } else {
    // A 2-pixel pen draws two diagonals, the cross over the drive. The previous pen is selected
    // again before the pen object is released.
    const platform::UniqueGdiObject pen(::CreatePen(PS_SOLID, 2, RGB(208, 0, 0)));
    const HGDIOBJ previousPen = ::SelectObject(dc.get(), pen.get());
    ::MoveToEx(dc.get(), 5, 3, nullptr);
    ::LineTo(dc.get(), 19, 14);
    ::MoveToEx(dc.get(), 19, 3, nullptr);
    ::LineTo(dc.get(), 5, 14);
    ::SelectObject(dc.get(), previousPen);
  }
  const platform::UniqueGdiObject arrowBrush(::CreateSolidBrush(RGB(0, 0, 0)));
  const HGDIOBJ previousBrush = ::SelectObject(dc.get(), arrowBrush.get());
  const HGDIOBJ previousPen = ::SelectObject(dc.get(), ::GetStockObject(BLACK_PEN));
  // Drawn with the black brush and pen, which are then unselected before their owners go out of
  // scope.
  const POINT arrow[3] = {{24, 7}, {30, 7}, {27, 10}};
  ::Polygon(dc.get(), arrow, 3);
  ::SelectObject(dc.get(), previousPen);
  ::SelectObject(dc.get(), previousBrush);
  ::SelectObject(dc.get(), previous);
  return bitmap;
}

// Null or destroyed windows are ignored. SC_RESTORE brings back a minimised window before
// SetForegroundWindow.
void ShowRaiseRestore(HWND window) {
  if (window == nullptr || !::IsWindow(window)) return;
  ::ShowWindow(window, SW_SHOW);
  ::BringWindowToTop(window);
  ::SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  ::SetForegroundWindow(window);
}

}  // namespace

// Worker threads add files; the window's timer takes them off under the same lock.
class MainWindow::PinQueue {
 public:
  // Called from worker threads.
  void Add(std::string path) {
    const std::lock_guard lock(mutex_);
    paths_.push_back(std::move(path));
  }
  // Takes the whole list under the lock and leaves it empty; paths added after this go to the next
  // take.
  std::vector<std::string> Take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(paths_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

MainWindow::MainWindow(MainWindowServices services)
    : services_(std::move(services)), pins_(std::make_unique<PinQueue>()) {}

// The icon falls back in turn from the services' icon to resource 1 of the executable to the
// system application icon.
std::unique_ptr<MainWindow> MainWindow::Create(MainWindowServices services) {
  RegisterMainWindowClass(&MainWindow::WindowProc);
  std::unique_ptr<MainWindow> main(new MainWindow(std::move(services)));
  const HINSTANCE instance = ::GetModuleHandleA(nullptr);
  main->icon_ = main->services_.icon;
  if (main->icon_ == nullptr) main->icon_ = ::LoadIconA(instance, MAKEINTRESOURCEA(1));
  if (main->icon_ == nullptr) main->icon_ = ::LoadIconA(nullptr, IDI_APPLICATION);

  // A top-level window (not message-only), so that it hears the shell's "TaskbarCreated"
  // broadcast; it is never shown. Its message filter stays as it is: an elevated setup must not
  // take commands from lower-integrity processes.
  HWND window = ::CreateWindowExA(WS_EX_TOOLWINDOW, kMainWindowClassName, "Vantrel", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, instance, nullptr);
  if (window == nullptr) {
    throw std::runtime_error("cannot create the hidden main window, error " + std::to_string(::GetLastError()));
  }
  main->window_.reset(window);
  ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(main.get()));
  // Returns 0 on failure; OnMessage then ignores the comparison.
  main->taskbarCreatedMessage_ = ::RegisterWindowMessageA("TaskbarCreated");

  main->thumbnailImages_.reset(::ImageList_Create(24, 24, ILC_COLOR32 | ILC_MASK, 1, 1));
  main->overlayImages_.reset(::ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 1, 1));
  for (HIMAGELIST list : {main->thumbnailImages_.get(), main->overlayImages_.get()}) {
    // ImageList_ReplaceIcon with -1 appends, so each list holds the icon at index 0.
    if (list != nullptr) (void)::ImageList_ReplaceIcon(list, -1, main->icon_);
  }
  main->nodeImages_.reset(::ImageList_Create(kNodeImageWidth, kNodeImageHeight, ILC_COLOR32 | ILC_MASK, 2, 0));
  if (HIMAGELIST list = main->nodeImages_.get()) {
    // The loop order fixes the indexes: 0 is the not-installed image and 1 the installed one.
    for (bool selected : {false, true}) {
      const platform::UniqueGdiObject picture = DrawNodeImage(selected);
      if (picture) (void)::ImageList_AddMasked(list, static_cast<HBITMAP>(picture.get()), kTransparent);
    }
  }
  // The captions given here are replaced each time the menu is shown.
  main->popup_.reset(::CreatePopupMenu());
  if (HMENU popup = main->popup_.get()) {
    ::AppendMenuA(popup, MF_STRING, kMenuInstall, "Will be &installed on local hard drive");
    ::AppendMenuA(popup, MF_STRING, kMenuInstallEntireFeature, "&Entire feature will be installed on local hard drive");
    ::AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(popup, MF_STRING, kMenuEntireUnavailable, "Entire feature will be &unavailable");
    // "Do Not Install Component &Only" and "Do &Not Install Component or Sub Components" are hidden
    // items; a menu here has no hidden items, so they are not added at all.
  }
  // A later Create replaces this pointer; the destructor clears it only if it still points to this
  // object.
  current = main.get();
  return main;
}

// Null when no MainWindow is alive or its node image list could not be made.
HIMAGELIST ComponentNodeImages() noexcept { return current != nullptr ? current->NodeImages() : nullptr; }

msi::ComponentMenuItem MainWindow::ShowComponentMenu(Component& tree,
                                                     const std::function<std::string(std::size_t)>& message) {
  HMENU popup = popup_.get();
  const std::optional<POINT> at = ComponentMenuAnchor(tree);
  // Without a menu or an anchor point the menu is not shown and kNone is returned.
  if (popup == nullptr || !at) return msi::ComponentMenuItem::kNone;
  static constexpr struct {
    UINT id;
    std::size_t slot;
    const char* english;
  } kCaptions[] = {
      {kMenuInstall, 112, "Will be &installed on local hard drive"},
      {kMenuInstallEntireFeature, 113, "&Entire feature will be installed on local hard drive"},
      {kMenuEntireUnavailable, 114, "Entire feature will be &unavailable"},
  };
  for (const auto& caption : kCaptions) {
    // When a message function is given, each caption comes from it by slot number; otherwise the
    // built-in English text is used.
    const std::string text = message ? message(caption.slot) : std::string(caption.english);
    ::ModifyMenuA(popup, caption.id, MF_BYCOMMAND | MF_STRING, caption.id, text.c_str());
  }
  // Owned by the page, so that a click beside the menu closes it as it does for the page's own.
  HWND owner = ::GetAncestor(reinterpret_cast<HWND>(tree.NativeHandle()), GA_ROOT);
  // TPM_RETURNCMD makes TrackPopupMenu return the chosen id instead of posting WM_COMMAND;
  // dismissing the menu returns 0, which maps to kNone.
  const UINT chosen = static_cast<UINT>(::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON,
                                                         at->x, at->y, 0, owner != nullptr ? owner : window_.get(), nullptr));
  switch (chosen) {
    case kMenuInstall:
      return msi::ComponentMenuItem::kInstall;
    case kMenuInstallEntireFeature:
      return msi::ComponentMenuItem::kInstallEntireFeature;
    case kMenuEntireUnavailable:
      return msi::ComponentMenuItem::kEntireUnavailable;
    default:
      return msi::ComponentMenuItem::kNone;
  }
}

// The timers are killed and USERDATA cleared, so a message arriving after this point goes to
// DefWindowProcA and never reaches a destroyed object.
MainWindow::~MainWindow() {
  if (current == this) current = nullptr;
  if (iconVisible_) HideTrayIcon();
  if (HWND window = window_.get()) {
    ::KillTimer(window, kAttentionTimer);
    ::KillTimer(window, kThumbnailTimer);
    ::KillTimer(window, kPinTimer);
    ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  }
}

// flags decide which of the filled fields the shell reads. The tooltip is cut to fit szTip.
bool MainWindow::Notify(DWORD action, UINT flags, std::string_view hint) {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = window_.get();
  data.uID = kTrayIconId;
  data.uFlags = flags;
  data.uCallbackMessage = kTrayIconMessage;
  data.hIcon = icon_;
  CopyText(data.szTip, hint);
  return ::Shell_NotifyIconA(action, &data) != FALSE;
}

void MainWindow::ShowTrayIcon(std::string_view hint) {
  hint_ = std::string(hint);
  // If the icon is shown, only its tip is changed. When that modify fails, the code falls through
  // and tries to add the icon again.
  if (iconVisible_ && Notify(NIM_MODIFY, NIF_TIP, hint_)) return;
  // Refused when the shell has no notification area: the icon does not exist then, and nothing
  // may depend on the user clicking it.
  iconVisible_ = Notify(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP, hint_);
  if (!iconVisible_) script::LogLine("      System Tray: the shell refused the tray icon");
}

void MainWindow::HideTrayIcon() {
  if (!iconVisible_) return;
  (void)Notify(NIM_DELETE, 0, {});
  iconVisible_ = false;
}

void MainWindow::ShowBalloon(std::string_view title, std::string_view text, BalloonIcon icon, int timeoutMs,
                             std::string_view hint) {
  // The balloon needs the icon, so it is shown first; when the shell refuses the icon, no balloon
  // is shown.
  ShowTrayIcon(hint);
  if (!iconVisible_) return;
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = window_.get();
  data.uID = kTrayIconId;
  data.uFlags = NIF_INFO;
  CopyText(data.szInfo, text);
  CopyText(data.szInfoTitle, title);
  data.dwInfoFlags = BalloonFlags(icon);
  // A negative timeout is clamped to 0.
  data.uTimeout = static_cast<UINT>(std::max(timeoutMs, 0));
  (void)::Shell_NotifyIconA(NIM_MODIFY, &data);
}

// The interval is at least 1 ms. Calling again with the same id restarts the timer.
void MainWindow::StartAttentionTimer(int intervalMs) {
  ::SetTimer(window_.get(), kAttentionTimer, static_cast<UINT>(std::max(intervalMs, 1)), nullptr);
}

// Only with a visible tray icon, so that the user has a way back to the hidden window.
void MainWindow::MinimiseToTray(std::intptr_t ownerWindow) {
  if (!iconVisible_) return;
  if (HWND owner = reinterpret_cast<HWND>(ownerWindow); owner != nullptr && ::IsWindow(owner)) {
    ::ShowWindow(owner, SW_HIDE);
  }
  minimised_ = true;
}

void MainWindow::RestoreOwnerWindow(std::intptr_t ownerWindow) {
  minimised_ = false;
  HWND owner = reinterpret_cast<HWND>(ownerWindow);
  // A page shown while minimised was never put on screen: it is the one to bring back.
  HWND pending = std::exchange(pending_, nullptr);
  if (owner == nullptr) owner = pending;
  ShowRaiseRestore(owner);
}

// When minimised, the pending page is shown and focused first and the visible window is then
// restored. Otherwise the visible window is only shown and raised, without SC_RESTORE.
void MainWindow::RestoreFromTray() {
  HWND visible = services_.visibleWindow ? services_.visibleWindow() : nullptr;
  if (minimised_) {
    minimised_ = false;
    if (HWND pending = std::exchange(pending_, nullptr); pending != nullptr && ::IsWindow(pending)) {
      ::ShowWindow(pending, SW_SHOW);
      ::SetFocus(pending);
    }
    ShowRaiseRestore(visible);
    return;
  }
  if (visible == nullptr) return;
  ::ShowWindow(visible, SW_SHOW);
  ::BringWindowToTop(visible);
  ::SetForegroundWindow(visible);
}

// Null unless the service exists and reports itself available.
Taskbar* MainWindow::UsableTaskbar() const {
  Taskbar* taskbar = services_.taskbar;
  return taskbar != nullptr && taskbar->Available() ? taskbar : nullptr;
}

ProgressDisplay* MainWindow::Progress() const { return services_.progress; }

// The first try also waits kThumbnailRetryMs. Without a usable taskbar no timer is set.
void MainWindow::StartThumbnailTimer() {
  if (UsableTaskbar() == nullptr) return;
  ::SetTimer(window_.get(), kThumbnailTimer, kThumbnailRetryMs, nullptr);
}

// Can be called from any thread. Each post restarts the same pin timer, so a burst of requests is
// logged in one take after kPinQueueMs without new ones.
void MainWindow::QueuePin(std::string path) {
  pins_->Add(std::move(path));
  ::PostMessageA(window_.get(), kPinQueuedMessage, 0, 0);
}

// A one-shot timer: it kills itself and sets itself again only to retry. Destroyed windows are
// pruned first, so a new window with the same handle value is not taken as already done.
void MainWindow::OnThumbnailTimer() {
  ::KillTimer(window_.get(), kThumbnailTimer);
  HWND visible = services_.visibleWindow ? services_.visibleWindow() : nullptr;
  Taskbar* taskbar = UsableTaskbar();
  if (visible == nullptr || taskbar == nullptr) return;
  thumbnailWindows_.erase(std::remove_if(thumbnailWindows_.begin(), thumbnailWindows_.end(),
                                         [](HWND window) { return !::IsWindow(window); }),
                          thumbnailWindows_.end());
  if (std::find(thumbnailWindows_.begin(), thumbnailWindows_.end(), visible) == thumbnailWindows_.end()) {
    if (!taskbar->AddThumbnailButton(reinterpret_cast<std::intptr_t>(visible), kThumbnailTooltip)) {
      // The taskbar may not have made the window's button yet.
      ::SetTimer(window_.get(), kThumbnailTimer, kThumbnailRetryMs, nullptr);
      return;
    }
    thumbnailWindows_.push_back(visible);
  }
  ProgressDisplay* progress = Progress();
  if (progress == nullptr) return;
  // The overlay and attention states that ProgressDisplay reports as on are applied again, so that
  // they appear on the button just added.
  if (progress->OverlayOn()) progress->SetTaskbarOverlay(true, true);
  if (progress->AttentionOn()) progress->SetTaskbarAttention(true, false, true);
}

void MainWindow::OnPinTimer() {
  ::KillTimer(window_.get(), kPinTimer);
  // Pinning to the taskbar has no documented interface; the requests are taken and logged.
  for (const std::string& path : pins_->Take()) script::LogLine("      Pin to taskbar not done: " + path);
}

// self is null before Create stores it and after the destructor or WM_NCDESTROY clears it.
LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
  return self->OnMessage(window, message, wParam, lParam);
}

LRESULT MainWindow::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTrayIconMessage) {
    // LOWORD of lParam carries the mouse message on the icon; a left button release or double
    // click restores the window.
    const auto mouse = static_cast<UINT>(LOWORD(lParam));
    if (mouse == WM_LBUTTONUP || mouse == WM_LBUTTONDBLCLK) RestoreFromTray();
    return 0;
  }
  // A registered message id is not a constant, so it is tested before the switch; 0 means
  // registration failed.
  if (message == taskbarCreatedMessage_ && taskbarCreatedMessage_ != 0) {
    // The shell restarted and forgot the icon.
    if (iconVisible_) iconVisible_ = Notify(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP, hint_);
    // After the clear, the next thumbnail timer run adds the buttons again.
    thumbnailWindows_.clear();
    return 0;
  }
  switch (message) {
    case WM_TIMER:
      if (wParam == kAttentionTimer) {
        ::KillTimer(window, kAttentionTimer);
        if (ProgressDisplay* progress = Progress()) progress->SetTaskbarAttention(false, false);
        return 0;
      }
      if (wParam == kThumbnailTimer) {
        OnThumbnailTimer();
        return 0;
      }
      if (wParam == kPinTimer) {
        OnPinTimer();
        return 0;
      }
      break;
    // Runs on the window's thread; each post restarts the pin timer.
    case kPinQueuedMessage:
      ::SetTimer(window, kPinTimer, kPinQueueMs, nullptr);
      return 0;
    case WM_NCDESTROY:
      ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      (void)window_.release();
      iconVisible_ = false;
      break;
    default:
      break;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace vantrel::dialogs::win
