#pragma once
// Answers a box that the code under test opens on the test's own thread (a modal loop the test
// cannot leave): a second thread waits up to 10 s for the box by its caption, notes its owner,
// lets the test look at the state while the box is open, and presses a button.

#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace vantrel::testing {

class BoxAnswerer {
 public:
  BoxAnswerer(std::string caption, WPARAM button, std::function<void(HWND box)> whileOpen = {})
      : thread_([this, caption = std::move(caption), button, whileOpen = std::move(whileOpen)] {
          HWND box = nullptr;
          for (int i = 0; i < 200 && box == nullptr; ++i) {
            ::Sleep(50);
            box = ::FindWindowA("#32770", caption.c_str());
          }
          if (box == nullptr) return;
          owner_ = ::GetWindow(box, GW_OWNER);
          if (whileOpen) whileOpen(box);
          box_ = box;
          ::PostMessageA(box, WM_COMMAND, button, 0);
        }) {}
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;
  ~BoxAnswerer() { Join(); }

  // Waits for the answering thread; then Box() is the box answered (nullptr when none came).
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  HWND Box() const noexcept { return box_; }
  HWND Owner() const noexcept { return owner_; }

 private:
  HWND box_ = nullptr;
  HWND owner_ = nullptr;
  std::thread thread_;  // last: it starts once the fields it writes exist
};

}  // namespace vantrel::testing
