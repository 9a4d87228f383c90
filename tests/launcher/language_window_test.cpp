// The language window, shown in the test's own process and driven from a second thread as a user
// drives it: the offered languages, the preselected one, the texts of the message table, and each
// way of answering it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "vantrel/launcher/language_window.h"
#include "vantrel/launcher/message_table.h"

namespace vantrel::launcher {
namespace {

using ::testing::ElementsAre;

std::string TextOf(HWND window) {
  // Zero-filled, so a failed call returns an empty string. Longer text is cut to 255 characters.
  char text[256] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  // Only direct children are returned, in Z order.
  for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

// An empty text accepts any child of that class, and the first match in Z order is returned.
HWND ChildOfClass(HWND parent, const std::string& windowClass, const std::string& text = {}) {
  for (HWND child : ChildrenOf(parent)) {
    if (ClassOf(child) == windowClass && (text.empty() || TextOf(child) == text)) return child;
  }
  return nullptr;
}

struct WindowView {
  std::string caption;
  std::vector<std::string> items;
  std::string selected;
  std::vector<std::string> buttons;
  std::vector<std::string> labels;
  bool questionIcon = false;
  bool fixedBorder = false;
  bool centred = false;
  bool focusInWindow = false;
};

WindowView Look(HWND window) {
  WindowView view;
  view.caption = TextOf(window);
  HWND combo = ChildOfClass(window, "ComboBox");
  // With no combo box the count is 0 and the selection stays CB_ERR, leaving items and selected
  // empty.
  const LRESULT count = combo != nullptr ? ::SendMessageA(combo, CB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < count; ++i) {
    char item[128] = {};
    ::SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
    view.items.emplace_back(item);
  }
  const LRESULT selected = combo != nullptr ? ::SendMessageA(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
  if (selected != CB_ERR) view.selected = view.items.at(static_cast<std::size_t>(selected));
  for (HWND child : ChildrenOf(window)) {
    if (ClassOf(child) == "Button") view.buttons.push_back(TextOf(child));
    if (ClassOf(child) != "Static") continue;
    // LoadIconA with no instance returns the shared system icon, so comparing handles tells
    // whether the icon is the question mark.
    if ((::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      view.questionIcon = reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0)) ==
                          ::LoadIconA(nullptr, IDI_QUESTION);
    } else {
      view.labels.push_back(TextOf(child));
    }
  }
  const LONG style = ::GetWindowLongA(window, GWL_STYLE);
  // A fixed border here means a dialog frame with no sizing frame and no maximize or minimize box.
  view.fixedBorder = (::GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) != 0 &&
                     (style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) == 0;
  RECT r{};
  ::GetWindowRect(window, &r);
  // Centred allows one pixel either way, since halving an odd width or height rounds.
  const int dx = (r.left + r.right) / 2 - ::GetSystemMetrics(SM_CXSCREEN) / 2;
  const int dy = (r.top + r.bottom) / 2 - ::GetSystemMetrics(SM_CYSCREEN) / 2;
  view.centred = dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  // The focus is read from the window's own thread, because the driver thread has none. The combo
  // box or any child counts.
  view.focusInWindow = ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &gui) &&
                       (gui.hwndFocus == combo || ::IsChild(window, gui.hwndFocus));
  return view;
}

// The window of this process: other test programs may show theirs on the same display meanwhile.
HWND FindOwnLanguageWindow() {
  HWND found = nullptr;
  ::EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        // Returning TRUE continues the enumeration, and FALSE stops it at the first window of this
        // process with the language window class.
        if (process != ::GetCurrentProcessId() || ClassOf(window) != kLanguageWindowClass) return TRUE;
        *reinterpret_cast<HWND*>(parameter) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Waits for the window on a second thread, looks at it, then answers it.
class WindowDriver {
 public:
  explicit WindowDriver(std::function<void(HWND window)> answer)
      : thread_([this, answer = std::move(answer)] {
          HWND window = nullptr;
          // Polls every 50 ms, up to 200 times, so about ten seconds before giving up with Found
          // false.
          for (int i = 0; i < 200 && window == nullptr; ++i) {
            ::Sleep(50);
            window = FindOwnLanguageWindow();
          }
          if (window == nullptr) return;
          // The view is taken before answering, since an answer can close the window.
          view_ = Look(window);
          found_ = true;
          answer(window);
        }) {}
  WindowDriver(const WindowDriver&) = delete;
  WindowDriver& operator=(const WindowDriver&) = delete;
  // Joins first so the thread never outlives the fields and the this pointer it uses.
  ~WindowDriver() { Join(); }

  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  bool Found() const noexcept { return found_; }
  const WindowView& View() const noexcept { return view_; }

 private:
  WindowView view_;
  bool found_ = false;
  std::thread thread_;  // last: it starts once the fields it writes exist
};

// A message file translating the window's texts (caption 88, question 89, OK 37, Cancel 38).
std::string GermanMessages() {
  std::string file;
  // Writes one CRLF row per slot, filling untouched slots with their defaults so each row index
  // stays equal to its slot number.
  for (std::size_t slot = 0; slot < kMessageSlotCount; ++slot) {
    std::string text(DefaultMessage(slot));
    if (slot == 37) text = "&Ja, gut";
    if (slot == 38) text = "&Abbrechen";
    if (slot == 88) text = "Setup-Sprache";
    if (slot == 89) text = "Bitte die Sprache der Installation waehlen:";
    file += text + "\r\n";
  }
  return file;
}

class LanguageWindow : public ::testing::Test {
 protected:
  // Undoes LoadProcessMessages so the German texts do not reach later tests.
  void TearDown() override { ResetProcessMessages(); }
};

TEST_F(LanguageWindow, OffersTheLanguagesInOrderWithThePreselectedOneAndReturnsTheChosenOne) {
  // SendMessageA waits until the selection is set, and the click is posted so the driver returns
  // without waiting for the window to handle it.
  WindowDriver driver([](HWND window) {
    ::SendMessageA(ChildOfClass(window, "ComboBox"), CB_SETCURSEL, 2, 0);
    ::PostMessageA(ChildOfClass(window, "Button", "&OK"), BM_CLICK, 0, 0);
  });
  // Index 1 preselects French, and the driver then picks index 2, Dutch.
  const auto chosen = AskLanguage({"German", "French", "Dutch"}, 1);
  driver.Join();
  ASSERT_TRUE(driver.Found());
  const WindowView& view = driver.View();
  EXPECT_EQ(view.caption, "Select Setup Language");
  EXPECT_THAT(view.labels, ElementsAre("Please select the language to use during the installation:"));
  EXPECT_THAT(view.items, ElementsAre("German", "French", "Dutch"));
  EXPECT_EQ(view.selected, "French");
  EXPECT_THAT(view.buttons, ElementsAre("&OK", "&Cancel"));
  EXPECT_TRUE(view.questionIcon);
  EXPECT_TRUE(view.fixedBorder);
  EXPECT_TRUE(view.centred);
  EXPECT_TRUE(view.focusInWindow);
  EXPECT_EQ(chosen, "Dutch");
  // Once AskLanguage returns, its window must already be destroyed.
  EXPECT_EQ(FindOwnLanguageWindow(), nullptr) << "the window outlives its answer";
}

TEST_F(LanguageWindow, TextsFollowTheMessageTable) {
  LoadProcessMessages(GermanMessages(), "English");
  WindowDriver driver([](HWND window) { ::PostMessageA(ChildOfClass(window, "Button", "&Ja, gut"), BM_CLICK, 0, 0); });
  const auto chosen = AskLanguage({"German"}, 0);
  driver.Join();
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(driver.View().caption, "Setup-Sprache");
  EXPECT_THAT(driver.View().labels, ElementsAre("Bitte die Sprache der Installation waehlen:"));
  EXPECT_THAT(driver.View().buttons, ElementsAre("&Ja, gut", "&Abbrechen"));
  EXPECT_EQ(chosen, "German");
}

TEST_F(LanguageWindow, EachWayOfAnswering) {
  struct Case {
    const char* what;
    std::function<void(HWND window)> answer;
    std::optional<std::string> expected;
  };
  const auto key = [](WPARAM vk) {
    // lParam 1 is a repeat count of one. 0xC0000001 adds the previous-state and transition bits a
    // real key release carries.
    return [vk](HWND window) {
      HWND combo = ChildOfClass(window, "ComboBox");
      ::PostMessageA(combo, WM_KEYDOWN, vk, 1);
      ::PostMessageA(combo, WM_KEYUP, vk, 0xC0000001);
    };
  };
  const Case cases[] = {
      {"Cancel", [](HWND w) { ::PostMessageA(ChildOfClass(w, "Button", "&Cancel"), BM_CLICK, 0, 0); }, std::nullopt},
      {"the close box", [](HWND w) { ::PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0); }, std::nullopt},
      {"Escape", key(VK_ESCAPE), std::nullopt},
      // Enter presses the default button: the preselected language.
      {"Enter", key(VK_RETURN), std::string("French")},
  };
  // Each case starts a fresh driver, because each AskLanguage call opens a new window.
  for (const Case& c : cases) {
    WindowDriver driver(c.answer);
    const auto chosen = AskLanguage({"German", "French"}, 1);
    driver.Join();
    EXPECT_TRUE(driver.Found()) << c.what;
    EXPECT_EQ(chosen, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vantrel::launcher
