#pragma once
// The message box of the "MessageBox" command on Windows: owned by the page on screen, so that it
// stays in front of the page and the page waits for it.

#include <cstdint>
#include <string_view>

namespace vantrel::dialogs::win {

// Owned by the window (0: none). When the owner is not a window any more, or the system refuses
// the box with it, the box is shown without owner in the foreground. Returns the button pressed
// (IDOK ... IDNO), 0 when no box could be shown at all.
int ShowOwnedMessageBox(std::intptr_t owner, std::string_view text, std::string_view caption, unsigned style);

}  // namespace vantrel::dialogs::win
