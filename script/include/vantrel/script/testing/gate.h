#pragma once
// Holds a worker at a point of the test's choosing: the worker calls Wait(), the test learns with
// WaitReached() that it got there, does what it must while the worker stands still, and Open()s.
// Once open, the gate lets every later Wait() through. The roles may turn: a worker that opens a
// gate the test waits at tells the test it got somewhere.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vantrel::script::testing {

class Gate {
 public:
  void Wait() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  // The same with a time limit, for a worker the test may leave running; false when it ran out.
  bool WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    return changed_.wait_for(lock, limit, [this] { return open_; });
  }
  void WaitReached() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return reached_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

}  // namespace vantrel::script::testing
