// The system's taskbar list object behind the Taskbar seam. Nothing is drawn under test, so this
// checks that the object is made and that every call reaches it without failing.
#include <windows.h>

#include <gtest/gtest.h>

#include "vantrel/dialogs/win/taskbar_list.h"

namespace vantrel::dialogs::win {
namespace {

TEST(TaskbarList, IsMadeAndTakesEveryCallForAWindow) {
  HWND window = ::CreateWindowExA(WS_EX_APPWINDOW, "STATIC", "Taskbar page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  200, 100, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  const auto handle = reinterpret_cast<std::intptr_t>(window);
  // This thread is in no apartment before, and again after the object is gone with its own.
  ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  ::CoUninitialize();
  {
    TaskbarList taskbar;
    ASSERT_TRUE(taskbar.Available());
    for (const TaskbarState state : {TaskbarState::kNormal, TaskbarState::kIndeterminate, TaskbarState::kPaused,
                                     TaskbarState::kError, TaskbarState::kNoProgress}) {
      taskbar.SetState(handle, state);
    }
    taskbar.SetValue(handle, 5'000'000'000ULL, 10'000'000'000ULL);
    taskbar.SetOverlay(handle, true, "Product being installed");
    taskbar.SetOverlay(handle, false, "");
    (void)taskbar.AddThumbnailButton(handle, "About Vantrel");
    // No window: nothing is asked of the object.
    taskbar.SetState(0, TaskbarState::kNormal);
    EXPECT_FALSE(taskbar.AddThumbnailButton(0, "About Vantrel"));
  }
  EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  ::CoUninitialize();
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace vantrel::dialogs::win
