#pragma once
// Handles this thread's window messages for a while, as the script's waits do.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace vantrel::dialogs::win::test_pump {

// Until done answers true or time has passed; true when done.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds time) {
  const auto deadline = std::chrono::steady_clock::now() + time;
  for (;;) {
    MSG message{};
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
    if (done && done()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 50)),
                                QS_ALLINPUT);
  }
}

inline void PumpFor(std::chrono::milliseconds time) { (void)PumpUntil(nullptr, time); }

}  // namespace vantrel::dialogs::win::test_pump
