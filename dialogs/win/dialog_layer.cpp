/*
 * Keeps the setup's dialog pages by upper-cased name and shows one at a time. LoadDialog reads a
 * definition file and its rules file, LoadDefinition builds the window and replaces any page of
 * the same name, and ShowDialog places and presents a page, returning at once for a modeless page
 * or pumping messages until a modal page sets its result. visible_ and lastUnbound_ point into the
 * owned pages and are cleared before a page is freed. A subclass on every page handles minimising
 * to the tray and the taskbar thumbnail button.
 */
#include "vantrel/dialogs/win/dialog_layer.h"

#include <commctrl.h>

#include <span>
#include <stdexcept>
#include <utility>

#include "dialog_window.h"
#include "vantrel/dialogs/dialog_rules.h"
#include "vantrel/dialogs/win/main_window.h"
#include "vantrel/platform/file_io.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {

namespace {

std::string CurrentDirectory() {
  // A folder longer than the buffer makes the call report the size needed, and the result is then
  // empty.
  char buffer[MAX_PATH * 4] = {};
  const DWORD length = ::GetCurrentDirectoryA(sizeof buffer, buffer);
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

// Runs with another working directory and goes back to the one before, if it still exists.
class WorkingDirectory {
 public:
  // An empty folder, or one that cannot be entered, leaves the working directory as it is; the
  // destructor still goes back to previous_.
  explicit WorkingDirectory(const std::string& folder) : previous_(CurrentDirectory()) {
    if (!folder.empty()) ::SetCurrentDirectoryA(folder.c_str());
  }
  ~WorkingDirectory() {
    // Goes back only while the old folder still exists; with no previous text it stays where it
    // is.
    if (!previous_.empty() && platform::DirectoryExists(previous_)) ::SetCurrentDirectoryA(previous_.c_str());
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::string previous_;
};

std::string FolderOf(const std::string& path) {
  // Both separators count: "pages/a\b.dfm" gives "pages/a\". A bare name gives an empty text,
  // which leaves the working directory unchanged.
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  // A missing rules file means no rules; blank lines are dropped and a CR before each LF is
  // removed.
  if (!platform::FileExists(path)) return lines;
  const std::string text = platform::ReadWholeFile(path);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// What the taskbar sends when its thumbnail button is pressed (high word of a command's wParam).
constexpr WORD kThumbnailClicked = 0x1800;
// Used both to install the tray hook and to remove it on WM_NCDESTROY, so both calls name the same
// hook.
constexpr UINT_PTR kTraySubclassId = 0x7E;

SIZE WindowSize(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

class WinDialogLayer final : public DialogLayer {
 public:
  // A trailing backslash is added when missing; an empty folder stays empty, and ShowDialog then
  // leaves the working directory alone.
  explicit WinDialogLayer(std::string supportFolder) : supportFolder_(std::move(supportFolder)) {
    if (!supportFolder_.empty() && supportFolder_.back() != '\\') supportFolder_ += '\\';
  }
  // The pages' callbacks hold a raw pointer to this layer, so the pages are freed here before the
  // layer goes.
  ~WinDialogLayer() override { FreeDialogs(); }

  DialogForm* FindDialog(std::string_view name) override { return Find(name); }

  HWND LoadDialog(std::string_view name, const std::string& definitionPath) override {
    Definition definition;
    {
      // Only the reading runs with the definition's folder as working directory; the directory
      // goes back before the page is built.
      WorkingDirectory inFolder(FolderOf(definitionPath));
      const std::string bytes = platform::ReadWholeFile(definitionPath);
      definition = ReadDefinition(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    // The rules come from the definition path with ".oruf" appended: "setup\page1.dfm" reads
    // "setup\page1.dfm.oruf". The key is the bare file name.
    return LoadDefinition(name, definition.root, FileNameOf(definitionPath), ReadLines(definitionPath + ".oruf"));
  }

  HWND LoadDefinition(std::string_view name, const FormObject& root, std::string key,
                      const std::vector<std::string>& rulesLines) override {
    // The page is built from a copy whose root has no name.
    FormObject unnamed = root;
    unnamed.name.clear();
    std::unique_ptr<DialogWindow> dialog = DialogWindow::Build(unnamed, std::move(key));
    dialog->rules = JoinRuleLines(rulesLines);
    dialog->onCloseRefused = [this] { RestoreVisible(); };
    dialog->onPollTimer = [this] {
      if (handlers_.pollTimer) handlers_.pollTimer();
    };
    dialog->onTaskbarAttention = [this](bool on) {
      if (handlers_.taskbarAttention) handlers_.taskbarAttention(on);
    };
    // Every page gets the tray hook with this layer as its data, so TrayProc can reach the layer's
    // state.
    HWND window = dialog->Handle();
    ::SetWindowSubclass(window, &WinDialogLayer::TrayProc, kTraySubclassId, reinterpret_cast<DWORD_PTR>(this));
    const std::string upper = script::AsciiToUpper(name);
    for (Entry& entry : dialogs_) {
      if (entry.name != upper) continue;
      // The new page takes the entry first, then the old one is hidden and freed; the name keeps
      // its place in the list.
      std::unique_ptr<DialogWindow> old = std::exchange(entry.dialog, std::move(dialog));
      Discard(std::move(old));
      return window;
    }
    dialogs_.push_back(Entry{upper, std::move(dialog)});
    return window;
  }

  ShowOutcome ShowDialog(std::string_view name, bool modal) override {
    ShowOutcome outcome;
    DialogWindow* dialog = Find(name);
    if (dialog == nullptr || dialog->Handle() == nullptr) {
      // A missing page, or one without a window, counts as cancelled (2) when modal and as shown
      // (0) when not.
      outcome.code = modal ? 2 : 0;
      return outcome;
    }
    // The support folder is the working directory for the whole call, the modal loop included.
    WorkingDirectory inSupport(supportFolder_);
    // Set before showing so CurrentDialog answers during the page's handlers; a modeless page
    // keeps it after the call returns.
    currentName_ = std::string(name);
    HWND window = dialog->Handle();
    Place(window);
    dialog->EnableFolderCompletion();
    dialog->modeless = !modal;
    outcome.window = reinterpret_cast<std::intptr_t>(window);
    if (!modal) {
      dialog->result = 0;
      Present(*dialog);
      outcome.code = 0;
      RememberPosition(dialog->Handle());
      return outcome;
    }
    // -1 means no result yet; RunModalLoop runs until a handler sets another value.
    dialog->result = -1;
    Present(*dialog);
    RunModalLoop(*dialog);
    outcome.code = dialog->result;
    // Only result 8 carries a custom text.
    if (outcome.code == 8) outcome.customText = dialog->customResult;
    currentName_.clear();
    RememberPosition(dialog->Handle());
    return outcome;
  }

  void HideDialog(std::string_view name) override {
    // Each call also hides the page named "temp". On each pass the visible page and the last
    // unbound page are hidden as well, and pending messages are processed.
    for (std::string_view hidden : {name, std::string_view("temp")}) {
      DialogWindow* dialog = Find(hidden);
      if (dialog == nullptr || dialog->Handle() == nullptr) continue;
      RememberPosition(dialog->Handle());
      dialog->closingAllowed = true;
      ::ShowWindow(dialog->Handle(), SW_HIDE);
      HideWindowOf(visible_);
      HideWindowOf(lastUnbound_);
      if (visible_ == dialog) visible_ = nullptr;
      ProcessPendingMessages();
    }
    currentName_.clear();
  }

  void FreezeModeless(bool frozen) override {
    if (visible_ == nullptr || !visible_->modeless || visible_->Handle() == nullptr) return;
    // Redrawing is off while frozen; on thaw the whole window, frame and children included, is
    // invalidated at once so changes made meanwhile show.
    HWND window = visible_->Handle();
    ::SendMessageA(window, WM_SETREDRAW, frozen ? FALSE : TRUE, 0);
    if (!frozen) ::RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  }

  DialogForm* CurrentDialog() override { return currentName_.empty() ? nullptr : Find(currentName_); }

  void DialogUnbound(std::string_view name) override { lastUnbound_ = Find(name); }

  HWND VisibleWindow() const override { return visible_ != nullptr ? visible_->Handle() : nullptr; }

  void FreeDialogs() override {
    visible_ = nullptr;
    lastUnbound_ = nullptr;
    // The list is moved out and emptied before the pages are destroyed, so a lookup made while a
    // page is torn down finds nothing.
    std::vector<Entry> dialogs = std::move(dialogs_);
    dialogs_.clear();
    dialogs.clear();
  }

  bool PreTranslate(MSG& message) override {
    if (visible_ == nullptr || visible_->Handle() == nullptr) return false;
    // The tab key is offered first, then IsDialogMessage does the rest of the keyboard navigation
    // for the visible page; true means the message was consumed.
    return visible_->HandleTabKey(message) || ::IsDialogMessageA(visible_->Handle(), &message);
  }

  void SetWindowHandlers(WindowHandlers handlers) override { handlers_ = std::move(handlers); }

  bool ModelessShowing() const override {
    // Also while minimised to the tray: its window is hidden then, and its messages (the tray
    // icon's click among them) must still be handled between commands.
    return visible_ != nullptr && visible_->modeless && visible_->Handle() != nullptr;
  }

  void SetMainWindow(MainWindow* mainWindow) override { mainWindow_ = mainWindow; }

 private:
  struct Entry {
    std::string name;  // upper case
    std::unique_ptr<DialogWindow> dialog;
  };

  DialogWindow* Find(std::string_view name) {
    // Names compare ignoring ASCII case: "Page1" finds an entry stored as "PAGE1".
    const std::string upper = script::AsciiToUpper(name);
    for (Entry& entry : dialogs_) {
      if (entry.name == upper) return entry.dialog.get();
    }
    return nullptr;
  }

  void Discard(std::unique_ptr<DialogWindow> old) {
    // The pointers are cleared before the page is freed so none is left pointing at it.
    if (visible_ == old.get()) visible_ = nullptr;
    if (lastUnbound_ == old.get()) lastUnbound_ = nullptr;
    if (old->Handle() != nullptr) ::ShowWindow(old->Handle(), SW_HIDE);
    old.reset();
    ProcessPendingMessages();
  }

  // The first page, and any page of another size than the last one, is centred on the screen;
  // a page of the same size takes the last one's place, where the user may have moved it.
  void Place(HWND window) {
    const SIZE size = WindowSize(window);
    // An 800 by 600 page on a 1920 by 1080 screen goes to 560, 240.
    if (firstDisplay_ || size.cx != lastSize_.cx || size.cy != lastSize_.cy) {
      const int left = (::GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
      const int top = (::GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
      ::SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      lastSize_ = size;
    } else {
      ::SetWindowPos(window, nullptr, lastLeft_, lastTop_, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    firstDisplay_ = false;
  }

  // Called after each show and hide so a page of the same size can reopen where the user left it.
  void RememberPosition(HWND window) {
    if (window == nullptr) return;
    RECT rect{};
    ::GetWindowRect(window, &rect);
    lastLeft_ = rect.left;
    lastTop_ = rect.top;
  }

  void ShowOnce(DialogWindow& dialog) {
    HWND window = dialog.Handle();
    if (window == nullptr) return;
    if (mainWindow_ != nullptr && mainWindow_->MinimisedToTray()) {
      // The user put the setup away: the page waits for the tray icon's click.
      mainWindow_->SetPendingWindow(window);
      ProcessPendingMessages();
      return;
    }
    ::ShowWindow(window, SW_SHOW);
    ::SetForegroundWindow(window);
    HWND focus = ::GetFocus();
    // When focus is outside the page it goes to the first tab stop, or to the page itself when
    // there is none.
    if (focus == nullptr || (focus != window && !::IsChild(window, focus))) {
      HWND first = ::GetNextDlgTabItem(window, nullptr, FALSE);
      ::SetFocus(first != nullptr ? first : window);
    }
    ProcessPendingMessages();
  }

  // The new page is on screen before the old one goes, so the wizard never flickers to nothing.
  void Present(DialogWindow& dialog) {
    dialog.closingAllowed = false;
    // Shown first while the old page is still up, and again after the old one is hidden, since
    // hiding an active window moves activation and focus away.
    ShowOnce(dialog);
    if (visible_ != nullptr && visible_ != &dialog) {
      // closingAllowed is false on the page being shown and true on the one leaving.
      visible_->closingAllowed = true;
      HideWindowOf(visible_);
      // Unbound pages are left as they were; one still showing would stay behind the new page.
      if (lastUnbound_ != &dialog) HideWindowOf(lastUnbound_);
      ProcessPendingMessages();
    }
    visible_ = &dialog;
    ShowOnce(dialog);
    if (mainWindow_ != nullptr) mainWindow_->StartThumbnailTimer();
  }

  static void HideWindowOf(DialogWindow* dialog) {
    if (dialog != nullptr && dialog->Handle() != nullptr) ::ShowWindow(dialog->Handle(), SW_HIDE);
  }

  void RestoreVisible() {
    // Runs when a page refuses to close; with the tray icon up, the main window restores the setup
    // from the tray instead.
    if (mainWindow_ != nullptr && mainWindow_->TrayIconVisible()) {
      mainWindow_->RestoreFromTray();
      return;
    }
    HWND window = VisibleWindow();
    if (window == nullptr) return;
    ::ShowWindow(window, SW_SHOW);
    ::BringWindowToTop(window);
    ::SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    ::SetForegroundWindow(window);
  }

  // One message at a time until the page has a result. A destroyed window or the end of the
  // session ends the display as a cancel; WM_QUIT stays queued for the loop above.
  void RunModalLoop(DialogWindow& dialog) {
    // The result is checked before each message, so a handler that sets it ends the loop right
    // after that dispatch.
    while (dialog.result == -1) {
      if (dialog.Handle() == nullptr) {
        dialog.result = 2;
        break;
      }
      MSG message{};
      const BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
      // GetMessage returns 0 on WM_QUIT and -1 on failure; both end the page with result 2.
      if (got == 0) {
        ::PostQuitMessage(static_cast<int>(message.wParam));
        dialog.result = 2;
        break;
      }
      if (got == -1) {
        dialog.result = 2;
        break;
      }
      Dispatch(message);
    }
  }

  // The tray's part of every page: minimising with the tray icon showing puts the setup away in
  // the tray, and the taskbar's thumbnail button (on the page on screen) asks for the About box.
  static LRESULT CALLBACK TrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR layerData) {
    auto* layer = reinterpret_cast<WinDialogLayer*>(layerData);
    switch (message) {
      case WM_SYSCOMMAND:
        // The low four bits of a system command belong to the system, hence the mask.
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
          // Default minimising runs first; only then, with the tray icon up and a page on screen,
          // the setup goes to the tray.
          const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
          MainWindow* mainWindow = layer->mainWindow_;
          HWND visible = layer->VisibleWindow();
          if (mainWindow != nullptr && mainWindow->TrayIconVisible() && visible != nullptr) {
            mainWindow->MinimiseToTray(reinterpret_cast<std::intptr_t>(visible));
          }
          return result;
        }
        break;
      case WM_COMMAND:
        // An lParam of 0 means the command came from no control; only the page on screen answers,
        // by sending itself the About command.
        if (HIWORD(wParam) == kThumbnailClicked && lParam == 0 && window == layer->VisibleWindow()) {
          ::SendMessageA(window, WM_SYSCOMMAND, kAboutCommand, 0);
          return 0;
        }
        break;
      // The hook is removed as the window goes, since the system does not remove it.
      case WM_NCDESTROY:
        ::RemoveWindowSubclass(window, &WinDialogLayer::TrayProc, kTraySubclassId);
        break;
      default:
        break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
  }

  void Dispatch(MSG& message) {
    // Keyboard handling for the visible page comes first; a consumed message is not translated or
    // dispatched.
    if (PreTranslate(message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }

  void ProcessPendingMessages() {
    MSG message{};
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT is posted again and the pump stops, leaving it for the outer loop.
      if (message.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      Dispatch(message);
    }
  }

  std::string supportFolder_;
  WindowHandlers handlers_;
  std::vector<Entry> dialogs_;
  // The page on screen, or nullptr; it points into dialogs_.
  DialogWindow* visible_ = nullptr;
  // The page last reported by DialogUnbound; it is hidden along with the visible page, unless it
  // is the page being shown.
  DialogWindow* lastUnbound_ = nullptr;
  MainWindow* mainWindow_ = nullptr;
  // Name of the page being shown; empty when there is none, so CurrentDialog returns nullptr.
  std::string currentName_;
  // True until the first Place, which always centres.
  bool firstDisplay_ = true;
  // Size of the page last centred; a page of another size is centred again.
  SIZE lastSize_{};
  int lastLeft_ = 0;
  int lastTop_ = 0;
};

}  // namespace

std::unique_ptr<DialogLayer> DialogLayer::Create(std::string supportFolder) {
  return std::make_unique<WinDialogLayer>(std::move(supportFolder));
}

}  // namespace vantrel::dialogs::win
