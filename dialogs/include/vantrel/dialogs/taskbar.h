#pragma once
// The taskbar button of the setup: progress state and value, the overlay icon and the thumbnail
// button. On Windows it is the system's taskbar list object (ITaskbarList3); it may be missing
// (older systems, no shell), and then every call does nothing. Tests record the calls instead,
// since no taskbar draws anything under test.

#include <cstdint>
#include <string_view>

namespace vantrel::dialogs {

// The values of the system's TBPF_ flags.
enum class TaskbarState : int {
  kNoProgress = 0,
  kIndeterminate = 1,
  kNormal = 2,
  kError = 4,
  kPaused = 8,
};

class Taskbar {
 public:
  virtual ~Taskbar() = default;
  // False when the taskbar list object could not be made: the callers then skip every feature.
  virtual bool Available() const = 0;
  // window: the taskbar window (the dialog on screen), as an integer handle. Errors are ignored.
  virtual void SetState(std::intptr_t window, TaskbarState state) = 0;
  virtual void SetValue(std::intptr_t window, std::uint64_t completed, std::uint64_t total) = 0;
  // on: the setup's overlay icon with that description; off: no overlay.
  virtual void SetOverlay(std::intptr_t window, bool on, std::string_view description) = 0;
  // Adds the thumbnail button (the "About" button) to the window's taskbar preview; false when the
  // taskbar refused, so that the caller retries.
  virtual bool AddThumbnailButton(std::intptr_t window, std::string_view tooltip) = 0;
};

}  // namespace vantrel::dialogs
