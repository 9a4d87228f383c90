/*
 * Writes each Taskbar call as one line in calls and answers AddThumbnailButton with
 * thumbnailAccepted. Take returns the lines and leaves calls empty, so a test checks only the
 * calls made since the last Take.
 */
#include "vantrel/dialogs/testing/recording_taskbar.h"

#include <utility>

namespace vantrel::dialogs::testing {

void RecordingTaskbar::SetState(std::intptr_t window, TaskbarState state) {
  calls.push_back("state " + std::to_string(window) + " " + std::to_string(static_cast<int>(state)));
}

void RecordingTaskbar::SetValue(std::intptr_t window, std::uint64_t completed, std::uint64_t total) {
  calls.push_back("value " + std::to_string(window) + " " + std::to_string(completed) + "/" + std::to_string(total));
}

void RecordingTaskbar::SetOverlay(std::intptr_t window, bool on, std::string_view description) {
  // An "off" line ends there; the description is appended only when on.
  std::string line = "overlay " + std::to_string(window) + (on ? " on " : " off");
  if (on) line += description;
  calls.push_back(std::move(line));
}

bool RecordingTaskbar::AddThumbnailButton(std::intptr_t window, std::string_view tooltip) {
  calls.push_back("thumbnail " + std::to_string(window) + " " + std::string(tooltip));
  return thumbnailAccepted;
}

// Swaps in an empty vector and returns the old one.
std::vector<std::string> RecordingTaskbar::Take() { return std::exchange(calls, {}); }

}  // namespace vantrel::dialogs::testing
