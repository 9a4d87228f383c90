#pragma once
// A taskbar that writes down what it was asked, one text line per call, since no taskbar draws
// anything under test. Lines: "state W N" (N the state's value), "value W DONE/TOTAL",
// "overlay W on DESCRIPTION", "overlay W off", "thumbnail W TOOLTIP"; W is the window handle.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/dialogs/taskbar.h"

namespace vantrel::dialogs::testing {

class RecordingTaskbar : public Taskbar {
 public:
  bool Available() const override { return available; }
  void SetState(std::intptr_t window, TaskbarState state) override;
  void SetValue(std::intptr_t window, std::uint64_t completed, std::uint64_t total) override;
  void SetOverlay(std::intptr_t window, bool on, std::string_view description) override;
  bool AddThumbnailButton(std::intptr_t window, std::string_view tooltip) override;

  // The calls so far, and forgets them.
  std::vector<std::string> Take();

  bool available = true;
  // What AddThumbnailButton answers.
  bool thumbnailAccepted = true;
  std::vector<std::string> calls;
};

}  // namespace vantrel::dialogs::testing
