#pragma once
// The variable store's lock. Its critical sections are a hash lookup and a short copy, taken
// millions of times by a script loop, nearly always by one thread without contention; there an
// atomic flag costs half of what a general mutex costs (under Wine about 10 ns against 21 ns). A
// thread that finds it taken spins briefly, then yields, then sleeps: a waiting worker never
// burns a core for long, and the holder always gets to run.

#include <atomic>
#include <chrono>
#include <thread>

namespace vantrel::script {

class StoreLock {
 public:
  void lock() noexcept {
    if (!locked_.exchange(true, std::memory_order_acquire)) return;
    for (unsigned attempt = 0;; ++attempt) {
      if (attempt < 64) {
        // Busy: the holder is in the middle of a lookup on another core.
      } else if (attempt < 128) {
        std::this_thread::yield();
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      if (!locked_.load(std::memory_order_relaxed) && !locked_.exchange(true, std::memory_order_acquire)) return;
    }
  }
  bool try_lock() noexcept { return !locked_.exchange(true, std::memory_order_acquire); }
  void unlock() noexcept { locked_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> locked_{false};
};

}  // namespace vantrel::script
