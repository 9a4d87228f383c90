/*
 * Shows a small window that asks the user to pick a language from a drop-down list, running its
 * own message loop until OK, Cancel or the close box. AskLanguage registers the window class once
 * and builds the window and its children from the layout constants. It passes a stack WindowState
 * to the window procedure as the creation parameter; the procedure writes the choice and the done
 * flag there, and the loop reads them. All texts come from the process message table. Whenever the
 * window cannot be set up, the preselected language is returned as if it had been accepted.
 */
#include "vantrel/launcher/language_window.h"

#include "vantrel/launcher/message_table.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::launcher {

namespace {

// Message slots of the window's texts.
constexpr std::size_t kMsgOk = 37;
constexpr std::size_t kMsgCancel = 38;
constexpr std::size_t kMsgSelectLanguageCaption = 88;
constexpr std::size_t kMsgSelectLanguageQuestion = 89;

// Layout of the client area.
constexpr int kClientWidth = 352;
constexpr int kClientHeight = 130;
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
// Text, list and buttons start right of the icon at 16 + 32 + 16 = 64, leaving 352 - 64 - 16 = 272
// for their width.
constexpr int kTextLeft = kMargin + kIconSize + kMargin;
constexpr int kTextWidth = kClientWidth - kTextLeft - kMargin;
constexpr int kLabelHeight = 30;
// The list sits 6 below the label, at 16 + 30 + 6 = 52.
constexpr int kComboTop = kMargin + kLabelHeight + 6;
// For a drop-down list the given height covers the open list, not only the closed box.
constexpr int kComboDropHeight = 200;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 6;
// Buttons rest on the bottom margin, at 130 - 16 - 25 = 89.
constexpr int kButtonTop = kClientHeight - kMargin - kButtonHeight;
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
constexpr int kComboId = 100;

// Shared between AskLanguage and the window procedure. chosen stays empty on Cancel or close, and
// done ends the loop.
struct WindowState {
  std::size_t preselected = 0;
  HWND combo = nullptr;
  bool done = false;
  std::optional<std::size_t> chosen;
};

LRESULT CALLBACK LanguageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message carrying the creation parameter; storing it in the user data
  // lets later messages find the state. Messages that arrive before it go to the default
  // procedure.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<WindowState*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  if (state == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        const LRESULT selected = ::SendMessageA(state->combo, CB_GETCURSEL, 0, 0);
        // If the list has no selection, the preselected index counts as the choice.
        state->chosen = selected == CB_ERR ? state->preselected : static_cast<std::size_t>(selected);
        state->done = true;
        return 0;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        state->done = true;
        return 0;
      }
      break;
    case WM_CLOSE:
      // The close box answers as Cancel does.
      state->done = true;
      return 0;
    case DM_GETDEFID:
      // Enter presses OK wherever the focus is (the keyboard handling asks the window for it).
      return MAKELRESULT(IDOK, DC_HASDEFID);
    default:
      break;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  // Registering a class that already exists would fail, so an earlier registration is reused.
  if (::GetClassInfoExA(instance, kLanguageWindowClass, &existing)) return true;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = LanguageWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  // A system colour is given as a brush by adding one to its index.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kLanguageWindowClass;
  return ::RegisterClassExA(&windowClass) != 0;
}

HWND AddChild(HWND parent, HINSTANCE instance, const char* windowClass, const std::string& text, DWORD style, int left,
              int top, int width, int height, int id) {
  HWND child = ::CreateWindowExA(0, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, left, top, width, height,
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (child != nullptr) {
    ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  }
  return child;
}

}  // namespace

std::optional<std::string> AskLanguage(const std::vector<std::string>& languages, std::size_t preselected,
                                       HINSTANCE instance) {
  // An empty list yields an empty name and no window.
  if (languages.empty()) return std::string();
  // An out-of-range preselection falls back to the first language.
  if (preselected >= languages.size()) preselected = 0;
  if (instance == nullptr) instance = ::GetModuleHandleA(nullptr);
  if (!RegisterWindowClass(instance)) return languages[preselected];

  RECT frame{0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;

  WindowState state;
  state.preselected = preselected;
  const std::string caption = Message(kMsgSelectLanguageCaption);
  const platform::UniqueWindow window(::CreateWindowExA(kWindowExStyle, kLanguageWindowClass, caption.c_str(),
                                                        kWindowStyle, left, top, width, height, nullptr, nullptr,
                                                        instance, &state));
  if (!window) return languages[preselected];
  HWND self = window.get();

  // The system's question icon on every Windows version: the system draws it in its own style.
  HWND icon = AddChild(self, instance, "STATIC", "", SS_ICON, kMargin, kMargin, kIconSize, kIconSize, -1);
  ::SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconA(nullptr, IDI_QUESTION)), 0);
  AddChild(self, instance, "STATIC", Message(kMsgSelectLanguageQuestion), SS_LEFT, kTextLeft, kMargin, kTextWidth,
           kLabelHeight, -1);
  state.combo = AddChild(self, instance, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kTextLeft,
                         kComboTop, kTextWidth, kComboDropHeight, kComboId);
  const int cancelLeft = kClientWidth - kMargin - kButtonWidth;
  const int okLeft = cancelLeft - kButtonGap - kButtonWidth;
  AddChild(self, instance, "BUTTON", Message(kMsgOk), BS_DEFPUSHBUTTON | WS_TABSTOP, okLeft, kButtonTop, kButtonWidth,
           kButtonHeight, IDOK);
  AddChild(self, instance, "BUTTON", Message(kMsgCancel), BS_PUSHBUTTON | WS_TABSTOP, cancelLeft, kButtonTop,
           kButtonWidth, kButtonHeight, IDCANCEL);
  // Without the list nothing can be chosen, so the preselected language is returned.
  if (state.combo == nullptr) return languages[preselected];
  for (const std::string& language : languages) {
    ::SendMessageA(state.combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(language.c_str()));
  }
  ::SendMessageA(state.combo, CB_SETCURSEL, preselected, 0);

  ::ShowWindow(self, SW_SHOW);
  ::SetForegroundWindow(self);
  ::SetFocus(state.combo);

  MSG message{};
  // The loop waits only for this window, yet it dispatches every message of the thread, so other
  // windows keep working meanwhile.
  while (!state.done) {
    const BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      // Someone asked the thread to quit: the request stays for the loop that owns the thread.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return std::nullopt;
    }
    // A failing GetMessage counts as accepting the preselection.
    if (got == -1) return languages[preselected];
    // Tab, Escape and Enter are handled as in a dialog box before normal dispatch, so Escape
    // reaches the procedure as IDCANCEL.
    if (::IsDialogMessageA(self, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  // Cancel or close leaves chosen empty, which tells the caller the user declined.
  if (!state.chosen) return std::nullopt;
  return languages[*state.chosen];
}

}  // namespace vantrel::launcher
