// The taskbar button around message boxes (attention) and while the setup sits in the tray
// (overlay).

#include "progress_fixture.h"

namespace vantrel::dialogs {
namespace {

TEST_F(ProgressTest, AttentionShowsPausedOrErrorAndRestoresTheModeOfBeforeTheFirstBox) {
  fake.store.Set("PROGRESSMODE", "MARQUEE");
  Display().SetTaskbarAttention(true, false);
  EXPECT_EQ(Var("PROGRESSMODE"), "PAUSE");
  // A second box inside the first one does not take PAUSE for the mode to go back to.
  Display().SetTaskbarAttention(true, true);
  EXPECT_EQ(Var("PROGRESSMODE"), "ERROR");
  EXPECT_TRUE(Display().AttentionOn());
  Display().SetTaskbarAttention(false, false);
  EXPECT_EQ(Var("PROGRESSMODE"), "MARQUEE");
  EXPECT_FALSE(Display().AttentionOn());
  Display().SetTaskbarAttention(false, false);
  EXPECT_EQ(Var("PROGRESSMODE"), "MARQUEE");
  EXPECT_EQ(taskbar.Take(), (Lines{"state 7 8", "state 7 4", "state 7 1", "state 7 1"}));
}

TEST_F(ProgressTest, AttentionReusingTheLastCallRepeatsItsState) {
  Display().SetTaskbarAttention(true, true);
  Display().SetTaskbarAttention(false, false, /*reuseLast=*/true);
  EXPECT_EQ(Var("PROGRESSMODE"), "ERROR");
  Display().SetTaskbarAttention(false, false);
  Display().SetTaskbarAttention(true, true, /*reuseLast=*/true);
  EXPECT_EQ(Var("PROGRESSMODE"), "");
  EXPECT_EQ(taskbar.Take(), (Lines{"state 7 4", "state 7 4", "state 7 2", "state 7 2"}));
}

TEST_F(ProgressTest, AttentionAndOverlayDoNothingWithoutATaskbar) {
  taskbar.available = false;
  Display().SetTaskbarAttention(true, true);
  Display().SetTaskbarOverlay(true);
  EXPECT_EQ(Var("PROGRESSMODE"), "");
  EXPECT_TRUE(taskbar.calls.empty());
}

TEST_F(ProgressTest, OverlayCarriesTheTitleAndCanBeRepeated) {
  fake.store.Set("TITLE", "Demo Setup");
  Display().SetTaskbarOverlay(true);
  Display().SetTaskbarOverlay(false, /*reuseLast=*/true);
  EXPECT_TRUE(Display().OverlayOn());
  Display().SetTaskbarOverlay(false);
  EXPECT_FALSE(Display().OverlayOn());
  EXPECT_EQ(taskbar.Take(), (Lines{"overlay 7 on Demo Setup", "overlay 7 on Demo Setup", "overlay 7 off"}));
}

}  // namespace
}  // namespace vantrel::dialogs
