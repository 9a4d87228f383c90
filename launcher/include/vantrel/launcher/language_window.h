#pragma once
// The language window of a run's start: the languages the setup offers in a drop-down list, one of
// them preselected, with OK and Cancel. A fixed dialog-border window centred on the screen, modal
// on the calling thread with a message loop of its own; its texts come from the message table
// (caption, question, the two buttons), so they follow "lang.loc".

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::launcher {

// Tests and the screenshot tool find the window by this class.
inline constexpr char kLanguageWindowClass[] = "TSetLanguage";

// The language the user chose; nullopt when the user cancelled (Cancel, Escape, the close box).
// When the window cannot be made at all the preselected language is taken, as a silent run takes
// it: a missing window is no reason to end the setup. instance registers the window class (nullptr:
// the executable).
std::optional<std::string> AskLanguage(const std::vector<std::string>& languages, std::size_t preselected,
                                       HINSTANCE instance = nullptr);

}  // namespace vantrel::launcher
