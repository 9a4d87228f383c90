#pragma once
// The five-button box of the native engine's two questions (an operation failed; a file exists):
// a modal dialog with the text, an icon and the buttons Yes, No, Cancel, No to All, Yes to All in
// that order, Yes being the default. Closing the box (its close button, Escape, Alt+F4) answers
// Cancel, and so does a box that cannot be shown.
//
// Runs on the main thread (the one that owns the owner window): the box runs its own modal loop
// there, and the owner is disabled while it is up.
//
// For tests and other drivers the box is a dialog of class "#32770" whose caption is the caption
// given; its controls carry the fixed ids below, so a driver presses a button with
// PostMessage(GetDlgItem(box, id), BM_CLICK) and reads the text with WM_GETTEXT on kBoxTextId.

#include <cstdint>
#include <string>
#include <string_view>

#include "vantrel/native/apply_host.h"

namespace vantrel::native::win {

// Button ids: the system's own for Yes, No and Cancel (so that Escape and the close button answer
// Cancel), fixed ones for the two "to all" buttons.
inline constexpr int kBoxYesId = 6;     // IDYES
inline constexpr int kBoxNoId = 7;      // IDNO
inline constexpr int kBoxCancelId = 2;  // IDCANCEL
inline constexpr int kBoxNoToAllId = 1001;
inline constexpr int kBoxYesToAllId = 1002;
inline constexpr int kBoxTextId = 1010;  // the static control holding the text
inline constexpr int kBoxIconId = 1011;  // the static control holding the icon

// Button texts in the active language; the English defaults.
struct FiveButtonLabels {
  std::string yes = "Yes";
  std::string no = "No";
  std::string cancel = "Cancel";
  std::string noToAll = "No to All";
  std::string yesToAll = "Yes to All";
};

// kError shows the error icon, kOverwrite the question icon. owner is the owner window's handle
// (0 for none). Line breaks in text may be "\r", "\n" or "\r\n".
BoxAnswer ShowFiveButtonBox(std::intptr_t owner, BoxKind kind, std::string_view text, std::string_view caption,
                            const FiveButtonLabels& labels = {});

}  // namespace vantrel::native::win
