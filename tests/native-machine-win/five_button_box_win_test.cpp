// The five-button box shown from the test's main thread and driven from a second thread the way a
// person would: find it by caption, read it, press a button by its id.
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vantrel/native/win/five_button_box.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::native::win {
namespace {

using ::testing::ElementsAre;

// Sends WM_GETTEXT into a zeroed 2048-byte buffer, so a control with no text, or a send that
// fails, gives an empty string, and longer text is cut to 2047 characters.
std::string TextOf(HWND window) {
  char text[2048] = {};
  ::SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// Polls every 50 ms for a visible window of the dialog class "#32770" with this exact caption. It
// returns nullptr once the limit passes, so a caller can tell "never shown" apart from a hang.
HWND WaitForBox(const std::string& caption, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    HWND box = ::FindWindowA("#32770", caption.c_str());
    if (box != nullptr && ::IsWindowVisible(box)) return box;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

// Everything the driver thread records about the shown box. buttonsInsideBox starts true and any
// one badly placed or narrow button clears it. The main thread reads these fields only after join,
// which orders the driver's writes before the reads.
struct Seen {
  bool found = false;
  std::string text;
  std::vector<std::string> buttons;
  HICON icon = nullptr;
  bool ownerDisabled = false;
  HWND owner = nullptr;
  bool buttonsInsideBox = true;
  bool boxOnScreen = false;
};

// Shows the box on this thread while a driver thread looks at it and then acts on it.
Seen ShowAndDrive(HWND owner, BoxKind kind, const std::string& text, const std::string& caption,
                  const FiveButtonLabels& labels, const std::function<void(HWND)>& act, BoxAnswer& answer) {
  Seen seen;
  // The driver must run on another thread because ShowFiveButtonBox below does not return until a
  // button or a close ends the box. If the box never appears, the driver gives up after
  // WaitForBox's limit without acting.
  std::thread driver([&] {
    HWND box = WaitForBox(caption);
    if (box == nullptr) return;
    seen.found = true;
    seen.text = TextOf(::GetDlgItem(box, kBoxTextId));
    RECT boxRect{};
    ::GetWindowRect(box, &boxRect);
    // The box counts as on screen only if all four edges lie within the primary screen's size.
    seen.boxOnScreen = boxRect.left >= 0 && boxRect.top >= 0 && boxRect.right <= ::GetSystemMetrics(SM_CXSCREEN) &&
                       boxRect.bottom <= ::GetSystemMetrics(SM_CYSCREEN);
    for (int id : {kBoxYesId, kBoxNoId, kBoxCancelId, kBoxNoToAllId, kBoxYesToAllId}) {
      HWND button = ::GetDlgItem(box, id);
      seen.buttons.push_back(TextOf(button));
      RECT r{};
      ::GetWindowRect(button, &r);
      RECT inside{};
      // A button passes only if its rectangle lies wholly inside the box (the intersection equals
      // the button) and it is at least 20 pixels wide.
      if (!::IntersectRect(&inside, &r, &boxRect) || !::EqualRect(&inside, &r) || r.right - r.left < 20) {
        seen.buttonsInsideBox = false;
      }
    }
    seen.icon = reinterpret_cast<HICON>(::SendMessageA(::GetDlgItem(box, kBoxIconId), STM_GETICON, 0, 0));
    seen.owner = ::GetWindow(box, GW_OWNER);
    seen.ownerDisabled = seen.owner != nullptr && !::IsWindowEnabled(seen.owner);
    act(box);
  });
  answer = ShowFiveButtonBox(reinterpret_cast<std::intptr_t>(owner), kind, text, caption, labels);
  driver.join();
  return seen;
}

// Posting BM_CLICK lets the box's own thread press the button in its message loop, while the
// driver thread goes on without waiting for it.
void Press(HWND box, int id) { ::PostMessageA(::GetDlgItem(box, id), BM_CLICK, 0, 0); }

TEST(FiveButtonBox, EachButtonAndClosingGiveTheirAnswer) {
  platform::UniqueWindow owner(::CreateWindowExA(0, "STATIC", "Vantrel box owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50,
                                                 50, 400, 300, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(owner);
  const struct Case {
    const char* name;
    std::function<void(HWND)> act;
    BoxAnswer answer;
  } cases[] = {
      {"yes to all", [](HWND box) { Press(box, kBoxYesToAllId); }, BoxAnswer::kYesToAll},
      {"yes", [](HWND box) { Press(box, kBoxYesId); }, BoxAnswer::kYes},
      {"no", [](HWND box) { Press(box, kBoxNoId); }, BoxAnswer::kNo},
      {"no to all", [](HWND box) { Press(box, kBoxNoToAllId); }, BoxAnswer::kNoToAll},
      {"cancel", [](HWND box) { Press(box, kBoxCancelId); }, BoxAnswer::kCancel},
      {"closed", [](HWND box) { ::PostMessageA(box, WM_CLOSE, 0, 0); }, BoxAnswer::kCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Any value works as the seed here because ShowAndDrive overwrites it with the box's answer.
    BoxAnswer answer = BoxAnswer::kYes;
    const Seen seen = ShowAndDrive(owner.get(), BoxKind::kError, "C:\\x\\file.dll\r\rWould you like to try again?",
                                   std::string("Error ") + c.name, {}, c.act, answer);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(seen.owner, owner.get());
    EXPECT_TRUE(seen.ownerDisabled) << "the box is not modal to its owner";
    // The owner is disabled while the box is up (seen.ownerDisabled) and must be enabled again
    // once the box returns.
    EXPECT_TRUE(::IsWindowEnabled(owner.get())) << "the owner stays disabled after the box";
  }
}

TEST(FiveButtonBox, ShowsTextIconAndTheLabelsGiven) {
  const std::string text =
      "C:\\Program Files\\" + std::string(300, 'w') +
      "\\app.dll\r\rOld file version: 1.0.0.0\rOld file date: 1/2/2021 3:04:05 AM\r\r"
      "New file version: 2.0.0.0\rNew file date: 1/2/2022 3:04:05 AM\r\rWould you like to overwrite this file?";
  FiveButtonLabels labels{"&Ja", "&Nein", "Abbrechen", "Nein, keine", "Ja, alle"};
  struct Case {
    BoxKind kind;
    const FiveButtonLabels* labels;
    std::vector<std::string> buttons;
  };
  const FiveButtonLabels english;
  for (const Case& c : {Case{BoxKind::kOverwrite, &labels, {"&Ja", "&Nein", "Abbrechen", "Nein, keine", "Ja, alle"}},
                        Case{BoxKind::kError, &english, {"Yes", "No", "Cancel", "No to All", "Yes to All"}}}) {
    // The seed differs from the kYes the press should give, so a box that never set the answer
    // fails the check.
    BoxAnswer answer = BoxAnswer::kCancel;
    const Seen seen = ShowAndDrive(
        nullptr, c.kind, text, "Overwrite", *c.labels, [](HWND box) { Press(box, kBoxYesId); }, answer);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, BoxAnswer::kYes);
    // Lone CRs become line breaks the control shows.
    std::string shown = text;
    // Builds the expected control text: each lone CR gets an LF after it, and the search resumes
    // past the inserted LF. For example, "a\r\rb" becomes "a\r\n\rb" after the first insert, and
    // the search from index 3 turns it into "a\r\n\r\nb".
    for (std::size_t at = shown.find('\r'); at != std::string::npos; at = shown.find('\r', at + 2)) {
      shown.insert(at + 1, "\n");
    }
    EXPECT_EQ(seen.text, shown);
    EXPECT_EQ(seen.buttons, c.buttons);
    // The system's shared icons: the same handle for every load in this process.
    EXPECT_EQ(seen.icon, ::LoadIconA(nullptr, c.kind == BoxKind::kError ? IDI_ERROR : IDI_QUESTION));
    EXPECT_TRUE(seen.buttonsInsideBox) << "a button lies outside the box or is squeezed";
    EXPECT_TRUE(seen.boxOnScreen) << "the long path widens the box past the screen";
  }
}

TEST(FiveButtonBox, ABoxThatCannotBeShownAnswersCancel) {
  // An owner window of another thread that has ended: the handle names no window.
  HWND stale = nullptr;
  std::thread([&] {
    // Windows destroys a thread's windows when that thread ends, so after join this handle no
    // longer names a window.
    stale = ::CreateWindowExA(0, "STATIC", "gone", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }).join();
  ASSERT_FALSE(::IsWindow(stale));
  // Should a box come up all the same, it is closed so that the answer can be checked.
  bool shown = false;
  // The watcher waits at most 3 seconds for a box captioned "c" and closes it if one appears. That
  // keeps ShowFiveButtonBox from blocking forever if a box is shown despite the stale owner.
  std::thread closer([&shown] {
    if (HWND box = WaitForBox("c", std::chrono::seconds(3))) {
      shown = true;
      ::PostMessageA(box, WM_CLOSE, 0, 0);
    }
  });
  EXPECT_EQ(ShowFiveButtonBox(reinterpret_cast<std::intptr_t>(stale), BoxKind::kError, "t", "c"), BoxAnswer::kCancel);
  closer.join();
  EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace vantrel::native::win
