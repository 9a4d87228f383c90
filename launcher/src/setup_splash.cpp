/*
 * Shows two startup windows while the launcher prepares: an optional splash bitmap read from a
 * file, and an initialisation window with a logo, a line of text and a progress bar. Both windows
 * share one window procedure and one State. The State's address is passed as the creation
 * parameter and kept in each window's user data, so WM_PAINT can reach it. Show builds everything
 * and returns null when class registration or the initialisation window fails. The other methods
 * keep the windows current and pump pending messages so they repaint between steps; Close, also
 * run by the destructor, hides and destroys both.
 */
#include "vantrel/launcher/setup_splash.h"

#include <commctrl.h>

#include <optional>

#include "vantrel/launcher/message_table.h"
#include "vantrel/launcher/window_placement.h"
#include "vantrel/platform/file_io.h"
#include "vantrel/platform/picture_file.h"
#include "vantrel/platform/system_library.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::launcher {

namespace {

// Layout of the initialisation window's client area.
constexpr int kClientWidth = 440;
constexpr int kClientHeight = 112;
constexpr int kMargin = 16;
constexpr int kLogoSize = 48;
// 16 + 48 + 16 = 80 pixels from the client's left edge.
constexpr int kTextLeft = kMargin + kLogoSize + kMargin;
constexpr int kProgressHeight = 16;
constexpr DWORD kInitialisationStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kInitialisationExStyle = WS_EX_DLGMODALFRAME;
constexpr char kLogoResourceName[] = "VANTREL_LOGO";

// Returns an empty size for a null handle or an object GetObjectA cannot describe.
WindowSize BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof info, &info) == 0) return {};
  return {info.bmWidth, info.bmHeight};
}

// Stretches the whole bitmap into the rectangle, so the logo is drawn 48 by 48 whatever its stored
// size. The old object is selected back before the memory DC is destroyed.
void DrawBitmap(HDC target, HBITMAP bitmap, int left, int top, int width, int height) {
  const WindowSize size = BitmapSize(bitmap);
  if (size.width <= 0 || size.height <= 0) return;
  const platform::UniqueMemoryDc source(::CreateCompatibleDC(target));
  if (!source) return;
  HGDIOBJ old = ::SelectObject(source.get(), bitmap);
  ::SetStretchBltMode(target, HALFTONE);
  ::StretchBlt(target, left, top, width, height, source.get(), 0, 0, size.width, size.height, SRCCOPY);
  ::SelectObject(source.get(), old);
}

// comctl32 is not one of Windows' known libraries: it is loaded from the system folder by full
// path once, and stays loaded for the process (its window classes live as long as it does).
bool InitialiseProgressControl() {
  // A function-local static is initialised once, and the result, failure included, is kept for
  // every later call.
  static const bool ready = [] {
    platform::UniqueModule comctl = platform::LoadSystemLibrary("comctl32.dll");
    if (!comctl) return false;
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto init = platform::GetProc<InitFn>(comctl.get(), "InitCommonControlsEx");
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    const bool ok = init != nullptr && init(&controls) != FALSE;
    // release gives up ownership without freeing, so the module is never unloaded.
    comctl.release();
    return ok;
  }();
  return ready;
}

}  // namespace

struct SetupSplash::State {
  platform::PictureDecoder decoder;
  std::string logoPath;
  platform::UniqueGdiObject splashBitmap;
  platform::UniqueGdiObject logo;
  std::string caption;
  std::string text;
  platform::UniqueWindow splash;
  platform::UniqueWindow init;
  // Not owned here: destroying init destroys it as its child.
  HWND progress = nullptr;  // child of init

  void Paint(HWND window) {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(window, &paint);
    // The splash is painted at the bitmap's own size; the initialisation window gets the logo and
    // then the text.
    if (window == splash.get()) {
      const WindowSize size = BitmapSize(static_cast<HBITMAP>(splashBitmap.get()));
      DrawBitmap(dc, static_cast<HBITMAP>(splashBitmap.get()), 0, 0, size.width, size.height);
    } else {
      if (logo) DrawBitmap(dc, static_cast<HBITMAP>(logo.get()), kMargin, kMargin, kLogoSize, kLogoSize);
      HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
      ::SetBkMode(dc, TRANSPARENT);
      // Spans 80 to 424 across and 16 to 72 down (112 - 16 - 16 - 8), leaving 8 pixels above the
      // bar, which sits at 80 to 96.
      RECT textRect{kTextLeft, kMargin, kClientWidth - kMargin, kClientHeight - kMargin - kProgressHeight - 8};
      ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &textRect, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
      ::SelectObject(dc, oldFont);
    }
    ::EndPaint(window, &paint);
  }
};

namespace {

LRESULT CALLBACK StartupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message carrying the CREATESTRUCT. Messages sent before it, such as
  // WM_GETMINMAXINFO, see a null state and go to DefWindowProcA.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<SetupSplash::State*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT:
      if (state != nullptr) {
        state->Paint(window);
        return 0;
      }
      break;
    case WM_CLOSE:
      // The user cannot close these windows; they go when the launcher is done with them.
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterClasses(HINSTANCE instance) {
  // A class that is already registered is skipped, so Show can run more than once in a process.
  for (const char* name : {kSplashWindowClass, kInitialisationWindowClass}) {
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExA(instance, name, &existing)) continue;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = StartupWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
    // COLOR_BTNFACE + 1 is the Win32 way of naming a system colour as a class background brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    if (!::RegisterClassExA(&windowClass)) return false;
  }
  return true;
}

// Writes the built-in logo where the initialisation window reads it from.
bool WriteBuiltInLogo(HMODULE module, const std::string& path) {
  if (module == nullptr) return false;
  HRSRC resource = ::FindResourceA(module, kLogoResourceName, MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (resource == nullptr) return false;
  HGLOBAL loaded = ::LoadResource(module, resource);
  const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (bytes == nullptr) return false;
  try {
    // SizeofResource supplies the byte count, so the file gets exactly the resource's bytes.
    platform::WriteWholeFile(path, std::string_view(static_cast<const char*>(bytes), ::SizeofResource(module, resource)));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::unique_ptr<SetupSplash> SetupSplash::Show(const SplashOptions& options) {
  if (!RegisterClasses(options.instance)) return nullptr;
  auto state = std::make_unique<State>();
  state->logoPath = options.logoPath;
  state->caption = Message(kMsgWizardCaption);
  state->text = Message(kMsgPreparingWizard);
  // A logo appears only when it was both written and decoded; otherwise logo stays empty and
  // ShowsLogo reports false.
  if (WriteBuiltInLogo(options.logoResourceModule, options.logoPath)) state->logo = state->decoder.Load(options.logoPath);

  std::optional<WindowSize> splashSize;
  if (platform::FileExists(options.splashBitmapPath)) {
    state->splashBitmap.reset(::LoadImageA(nullptr, options.splashBitmapPath.c_str(), IMAGE_BITMAP, 0, 0,
                                           LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    const WindowSize size = BitmapSize(static_cast<HBITMAP>(state->splashBitmap.get()));
    // A bitmap that fails to load or has no area leaves splashSize unset, and the placement then
    // has no splash.
    if (size.width > 0 && size.height > 0) splashSize = size;
  }

  RECT frame{0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&frame, kInitialisationStyle, FALSE, kInitialisationExStyle);
  // Turns the 440 by 112 client area into the outer size, caption and frame included.
  const WindowSize initSize{frame.right - frame.left, frame.bottom - frame.top};
  const WindowSize screen{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  const StartupWindowPlacement placement = PlaceStartupWindows(screen, splashSize, initSize);

  if (placement.splash) {
    const WindowRect& r = *placement.splash;
    // WS_EX_TOOLWINDOW keeps the splash off the taskbar; state.get() becomes the creation
    // parameter read in WM_NCCREATE.
    state->splash.reset(::CreateWindowExA(WS_EX_TOOLWINDOW, kSplashWindowClass, state->caption.c_str(), WS_POPUP, r.left,
                                          r.top, r.width, r.height, nullptr, nullptr, options.instance, state.get()));
  }
  const WindowRect& r = placement.initialisation;
  state->init.reset(::CreateWindowExA(kInitialisationExStyle, kInitialisationWindowClass, state->caption.c_str(),
                                      kInitialisationStyle, r.left, r.top, r.width, r.height, nullptr, nullptr,
                                      options.instance, state.get()));
  // Returning here destroys the State, and with it any splash window already created.
  if (!state->init) return nullptr;
  // Without the control, progress stays null and SetProgress and StepProgress leave the bar alone.
  if (InitialiseProgressControl()) {
    state->progress = ::CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, kTextLeft,
                                        kClientHeight - kMargin - kProgressHeight, kClientWidth - kTextLeft - kMargin,
                                        kProgressHeight, state->init.get(), nullptr, options.instance, nullptr);
  }
  if (state->splash) {
    ::ShowWindow(state->splash.get(), SW_SHOWNOACTIVATE);
    ::UpdateWindow(state->splash.get());
  }
  ::ShowWindow(state->init.get(), SW_SHOW);
  ::UpdateWindow(state->init.get());
  PumpPendingMessages();
  return std::unique_ptr<SetupSplash>(new SetupSplash(std::move(state)));
}

SetupSplash::SetupSplash(std::unique_ptr<State> state) : state_(std::move(state)) {}

SetupSplash::~SetupSplash() { Close(); }

HWND SetupSplash::InitialisationWindow() const noexcept { return state_->init.get(); }
HWND SetupSplash::SplashWindow() const noexcept { return state_->splash.get(); }
bool SetupSplash::ShowsLogo() const noexcept { return state_->logo.valid(); }

void SetupSplash::ReloadLogo() noexcept {
  // If decoding fails, the current logo stays and nothing is repainted.
  platform::UniqueGdiObject fresh = state_->decoder.Load(state_->logoPath);
  if (!fresh) return;
  state_->logo = std::move(fresh);
  if (state_->init) {
    ::InvalidateRect(state_->init.get(), nullptr, TRUE);
    ::UpdateWindow(state_->init.get());
  }
  PumpPendingMessages();
}

void SetupSplash::SetProgress(int maximum, int position) noexcept {
  if (state_->progress == nullptr) return;
  ::SendMessageA(state_->progress, PBM_SETRANGE32, 0, maximum);
  ::SendMessageA(state_->progress, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  PumpPendingMessages();
}

void SetupSplash::StepProgress() noexcept {
  // PBM_DELTAPOS adds 1 to the position; UpdateWindow then repaints whatever is invalid at once.
  if (state_->progress != nullptr) ::SendMessageA(state_->progress, PBM_DELTAPOS, 1, 0);
  for (HWND window : {state_->splash.get(), state_->init.get()}) {
    if (window != nullptr) ::UpdateWindow(window);
  }
  PumpPendingMessages();
}

void SetupSplash::Close() noexcept {
  if (!state_) return;
  // Calling Close a second time finds both windows null and only pumps messages.
  for (HWND window : {state_->init.get(), state_->splash.get()}) {
    if (window != nullptr) ::ShowWindow(window, SW_HIDE);
  }
  // Cleared before init is destroyed, because destroying the parent destroys the bar too.
  state_->progress = nullptr;
  state_->init.reset();
  state_->splash.reset();
  PumpPendingMessages();
}

void PumpPendingMessages() noexcept {
  MSG message{};
  // Dispatches everything queued for this thread without waiting for more.
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Not ours to consume: leave it for whoever runs the next loop.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

}  // namespace vantrel::launcher
