#pragma once
// The setup's taskbar button on Windows: the system's taskbar list object (ITaskbarList3). It is
// made once per run on the main thread; where it cannot be made (before Windows 7, no shell) it is
// absent, Available() answers false and every call does nothing.

#include <windows.h>

#include <shobjidl.h>

#include "vantrel/dialogs/taskbar.h"
#include "vantrel/platform/com_apartment.h"
#include "vantrel/platform/com_ptr.h"

namespace vantrel::dialogs::win {

// The command id of the thumbnail button: its click arrives as WM_COMMAND at the taskbar window,
// with THBN_CLICKED in the high word.
inline constexpr UINT kThumbnailButtonId = 1;

class TaskbarList final : public Taskbar {
 public:
  TaskbarList();
  TaskbarList(const TaskbarList&) = delete;
  TaskbarList& operator=(const TaskbarList&) = delete;
  ~TaskbarList() override;

  bool Available() const override { return static_cast<bool>(list_); }
  void SetState(std::intptr_t window, TaskbarState state) override;
  void SetValue(std::intptr_t window, std::uint64_t completed, std::uint64_t total) override;
  void SetOverlay(std::intptr_t window, bool on, std::string_view description) override;
  bool AddThumbnailButton(std::intptr_t window, std::string_view tooltip) override;

  // The picture of the overlay and of the thumbnail button; the setup's own icon unless set. Not
  // owned: it must live as long as this object.
  void SetIcon(HICON icon) noexcept { icon_ = icon; }

 private:
  // First: the object is released while the apartment it was made in still exists.
  platform::ComApartment apartment_;
  platform::ComPtr<ITaskbarList3> list_;
  HICON icon_ = nullptr;
};

}  // namespace vantrel::dialogs::win
