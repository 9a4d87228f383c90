// A progress bar switched between a normal bar and a marquee through its Style, as the progress
// display does when PROGRESSMODE changes while the page is on screen.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "control_test_window.h"

namespace vantrel::dialogs::win {
namespace {

using testing::Ident;
using testing::Int;
using testing::Object;
using testing::TestDialog;

bool MarqueeStyle(HWND bar) { return (::GetWindowLongPtrA(bar, GWL_STYLE) & PBS_MARQUEE) != 0; }

// The marquee animates on a timer of its own. Wine moves it without changing what a capture of
// the window shows, so the test counts the animation's ticks instead of comparing pictures.
int AnimationTicks(HWND bar, DWORD milliseconds) {
  int ticks = 0;
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < milliseconds) {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_TIMER && message.hwnd == bar) ++ticks;
      ::DispatchMessageA(&message);
    }
    ::Sleep(10);
  }
  return ticks;
}

TEST(ProgressBarStyle, MarqueeAnimatesAndNormalShowsThePositionAgain) {
  TestDialog dialog;
  WinComponent& bar = dialog.Add(Object("TProgressBar", "p", {{"Max", Int(50)}, {"Position", Int(20)}}));
  EXPECT_EQ(bar.Property("Style"), "pbstNormal");
  EXPECT_FALSE(MarqueeStyle(bar.Handle()));
  EXPECT_EQ(AnimationTicks(bar.Handle(), 400), 0);

  ASSERT_TRUE(bar.SetProperty("Style", "pbstMarquee"));
  EXPECT_EQ(bar.Property("Style"), "pbstMarquee");
  EXPECT_TRUE(MarqueeStyle(bar.Handle()));
  EXPECT_GE(AnimationTicks(bar.Handle(), 400), 2) << "a 100 ms animation";

  ASSERT_TRUE(bar.SetProperty("Style", "pbstNormal"));
  EXPECT_FALSE(MarqueeStyle(bar.Handle()));
  EXPECT_EQ(::SendMessageA(bar.Handle(), PBM_GETPOS, 0, 0), 20);
  EXPECT_EQ(::SendMessageA(bar.Handle(), PBM_GETRANGE, FALSE, 0), 50);
  EXPECT_EQ(AnimationTicks(bar.Handle(), 400), 0) << "the animation stopped";

  EXPECT_FALSE(bar.SetProperty("Style", "pbstSideways"));
  EXPECT_EQ(bar.Property("Style"), "pbstNormal");
}

TEST(ProgressBarStyle, DefinitionsMayStartAsAMarqueeAndGaugesHaveNoStyle) {
  TestDialog dialog;
  WinComponent& bar = dialog.Add(Object("TProgressBar", "p", {{"Style", Ident("pbstMarquee")}}));
  EXPECT_TRUE(MarqueeStyle(bar.Handle()));
  EXPECT_GE(AnimationTicks(bar.Handle(), 400), 2);
  WinComponent& gauge = dialog.Add(Object("TGauge", "g"));
  EXPECT_FALSE(gauge.SetProperty("Style", "pbstMarquee"));
  EXPECT_FALSE(MarqueeStyle(gauge.Handle()));
}

}  // namespace
}  // namespace vantrel::dialogs::win
