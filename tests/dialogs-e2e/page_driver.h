#pragma once
// Drives the wizard pages of a setup.exe running in another process, as a user would: a page is
// found by its window caption, its controls by their texts, and they are pressed, checked and
// typed into through window messages. Used by the end-to-end test and the screenshot tool.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantrel::dialogs_e2e {

inline std::string TextOf(HWND window) {
  // Memos hold whole files: ask for the length first.
  const LRESULT length = ::SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
  const LRESULT copied = ::SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied < 0 ? 0 : copied));
  return text;
}

inline std::string ClassNameOf(HWND window) {
  char name[128] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Every visible top-level window of the process whose caption starts with the text.
inline std::vector<HWND> PageWindows(DWORD processId, std::string_view captionStart) {
  struct Search {
    DWORD processId;
    std::string_view captionStart;
    std::vector<HWND> found;
  } search{processId, captionStart, {}};
  ::EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* s = reinterpret_cast<Search*>(parameter);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == s->processId && ::IsWindowVisible(window) && TextOf(window).starts_with(s->captionStart)) {
          s->found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Every visible top-level window of the process.
inline std::vector<HWND> VisibleWindows(DWORD processId) { return PageWindows(processId, ""); }

inline HWND WaitForPage(DWORD processId, std::string_view captionStart,
                        std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  HWND page = nullptr;
  WaitUntil(
      [&] {
        const auto windows = PageWindows(processId, captionStart);
        page = windows.empty() ? nullptr : windows.front();
        return page != nullptr;
      },
      limit);
  return page;
}

inline std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> out;
  ::EnumChildWindows(
      parent,
      [](HWND child, LPARAM parameter) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

// The first control (at any depth) whose text is exactly the text; nullptr when none.
inline HWND ControlWithText(HWND page, std::string_view text) {
  for (HWND child : ChildWindows(page)) {
    if (TextOf(child) == text) return child;
  }
  return nullptr;
}

// The first control whose text starts with the text (memos: their first line).
inline HWND ControlStartingWith(HWND page, std::string_view text) {
  for (HWND child : ChildWindows(page)) {
    if (TextOf(child).starts_with(text)) return child;
  }
  return nullptr;
}

// On screen with nothing left to paint: neither the page nor a visible control of it has an update
// region.
inline bool Drawn(HWND page) {
  if (!::IsWindowVisible(page) || ::GetUpdateRect(page, nullptr, FALSE)) return false;
  for (HWND child : ChildWindows(page)) {
    if (::IsWindowVisible(child) && ::GetUpdateRect(child, nullptr, FALSE)) return false;
  }
  return true;
}

// Presses a button without waiting for what the press starts (a press that ends a modal display or
// opens a box returns only later).
inline void Press(HWND button) { ::PostMessageA(button, BM_CLICK, 0, 0); }

inline bool IsChecked(HWND box) { return ::SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Replaces an edit's text as typing does: all selected, then one character message per key, so
// the page sees a change after every character.
inline void TypeInto(HWND edit, std::string_view text) {
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  if (text.empty()) {
    ::SendMessageA(edit, WM_CHAR, VK_BACK, 0);
    return;
  }
  for (char c : text) ::SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
}

// Scrolls a memo to its end as the scroll bar's "bottom" does.
inline void ScrollToEnd(HWND memo) { ::SendMessageA(memo, WM_VSCROLL, SB_BOTTOM, 0); }

}  // namespace vantrel::dialogs_e2e
