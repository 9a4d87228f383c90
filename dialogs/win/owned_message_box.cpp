#include "vantrel/dialogs/win/owned_message_box.h"

#include <windows.h>

#include <string>

namespace vantrel::dialogs::win {

int ShowOwnedMessageBox(std::intptr_t owner, std::string_view text, std::string_view caption, unsigned style) {
  const std::string textZ(text);
  const std::string captionZ(caption);
  HWND window = reinterpret_cast<HWND>(owner);
  if (window != nullptr && ::IsWindow(window)) {
    const int answer = ::MessageBoxA(window, textZ.c_str(), captionZ.c_str(), style);
    if (answer != 0) return answer;
  }
  // Without an owner nothing keeps the box in front of the setup's other windows.
  return ::MessageBoxA(nullptr, textZ.c_str(), captionZ.c_str(), style | MB_SETFOREGROUND);
}

}  // namespace vantrel::dialogs::win
