// The progress display: what a worker or the script published reaches the bars, the status
// text, the headings and the taskbar button of the page on screen.

#include <ostream>
#include <string>

#include "progress_fixture.h"
#include "vantrel/dialogs/binding.h"

namespace vantrel::dialogs {
namespace {

// Each case pairs a way of writing kIsCancelled with whether Refresh reports a cancel. "TRUE" in
// any letter case and "-1" count as cancelled, while "1" and an empty value do not.
struct CancelCase {
  const char* name;
  const char* isCancelled;
  bool answer;
};
void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }


class CancelAnswerTest : public ProgressTest, public ::testing::WithParamInterface<CancelCase> {};

// Refresh returns the answer either way. Only with copyCancel set does it write the answer into
// kThCancelled, which otherwise keeps the fixture's "unchanged".
TEST_P(CancelAnswerTest, AnswersTheUsersRequestAndCopiesItOnlyWhenAsked) {
  fake.store.Set(script::kIsCancelled, GetParam().isCancelled);
  EXPECT_EQ(Display().Refresh("$ZEPH$", /*copyCancel=*/false, 0, 0, 0), GetParam().answer);
  EXPECT_EQ(Var(script::kThCancelled), "unchanged");
  EXPECT_EQ(Display().Refresh("$ZEPH$", /*copyCancel=*/true, 0, 0, 0), GetParam().answer);
  EXPECT_EQ(Var(script::kThCancelled), GetParam().answer ? "TRUE" : "FALSE");
}

// The last argument names each generated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(Values, CancelAnswerTest,
                         ::testing::Values(CancelCase{"True", "TRUE", true}, CancelCase{"LowerTrue", "true", true},
                                           CancelCase{"MinusOne", "-1", true}, CancelCase{"One", "1", false},
                                           CancelCase{"False", "FALSE", false}, CancelCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bare PollTick without a running worker leaves the bar at the fixture's 0/100/0, copies no
// cancel and makes no taskbar call; Poll sets the flag first.
TEST_F(ProgressTest, PollShowsTheWorkersProgressOnlyWhileAWorkerRuns) {
  Published("0", "200", "30", "Copying a.txt");
  fake.store.Set(script::kIsCancelled, "TRUE");
  Display().PollTick();
  EXPECT_EQ(Bar(), "0/100/0");
  EXPECT_EQ(Var(script::kThCancelled), "unchanged");
  EXPECT_TRUE(taskbar.calls.empty());

  Poll();
  EXPECT_EQ(Bar(), "0/200/30");
  EXPECT_EQ(Gauge(), "0/200/30");
  EXPECT_EQ(Text("Status", "Caption"), "Copying a.txt");
  EXPECT_EQ(Var(script::kThCancelled), "TRUE");
  // Window 7 gets a state and then the value as position/maximum, here 30/200.
  EXPECT_EQ(taskbar.Take(), (Lines{"state 7 2", "value 7 30/200"}));

  // Clearing the flag stops the copying again: the bar keeps 30 although 90 was published.
  Display().SetWorkerRunning(false);
  Published("0", "200", "90", "later");
  Display().PollTick();
  EXPECT_EQ(Bar(), "0/200/30");
}

// The maximum and the position do not fit the bar, so all three numbers are divided by 1024: 1024
// becomes 1, 4294967296 becomes 4194304 and 2147483648 becomes 2097152.
TEST_F(ProgressTest, ByteCountsPastTheBarsRangeAreShownInUnitsOf1024) {
  Published("1024", "4294967296", "2147483648");
  Poll();
  EXPECT_EQ(Bar(), "1/4194304/2097152");
  // The taskbar takes 64-bit numbers as they are; a gauge takes no units and cannot show them.
  EXPECT_EQ(taskbar.Take(), (Lines{"state 7 2", "value 7 2147483648/4294967296"}));
  // The gauge keeps its 0 to 100 range and is set to its maximum.
  EXPECT_EQ(Gauge(), "0/100/100");
}

// One unusable worker publication per case, with the lines the taskbar's Take is expected to
// return.
struct BadNumbersCase {
  const char* name;
  const char* minimum;
  const char* maximum;
  const char* position;
  Lines taskbar;
};
void PrintTo(const BadNumbersCase& c, std::ostream* out) { *out << c.name; }


class BadNumbersTest : public ProgressTest, public ::testing::WithParamInterface<BadNumbersCase> {};

// Setting Max to 80 first shows that the bad position lands on the bar's own maximum, not on a
// fixed 100.
TEST_P(BadNumbersTest, PutTheBarsAtTheirMaximumAndTheNextTickStillShows) {
  (*page)["Bar"].SetProperty("Max", "80");
  Published(GetParam().minimum, GetParam().maximum, GetParam().position, "Still working");
  fake.store.Set(script::kIsCancelled, "TRUE");
  EXPECT_NO_THROW(Poll());
  EXPECT_EQ(Text("Bar", "Position"), Text("Bar", "Max"));
  EXPECT_EQ(Text("Gauge", "Progress"), Text("Gauge", "MaxValue"));
  EXPECT_EQ(Text("Status", "Caption"), "Still working");
  // The text and the cancel are still copied when the numbers are bad.
  EXPECT_EQ(Var(script::kThCancelled), "TRUE");
  EXPECT_EQ(taskbar.Take(), GetParam().taskbar);

  // A good publication on the next tick shows that the failed tick left nothing stuck.
  Published("0", "50", "20");
  Poll();
  EXPECT_EQ(Bar(), "0/50/20");
}

// Numbers that are no numbers leave the taskbar value as it was.
INSTANTIATE_TEST_SUITE_P(
    Values, BadNumbersTest,
    ::testing::Values(BadNumbersCase{"WordMaximum", "0", "lots", "5", {"state 7 2"}},
                      BadNumbersCase{"EmptyPosition", "0", "100", "", {"state 7 2"}},
                      BadNumbersCase{"WordMinimum", "x", "100", "5", {"state 7 2"}},
                      // Fits no bar even in units of 1024; the taskbar takes it.
                      BadNumbersCase{"HugeMinimum", "-5000000000", "10", "5", {"state 7 2", "value 7 5/10"}}),
    [](const auto& info) { return std::string(info.param.name); });

// "Marquee" is matched in any letter case. The bar switches style and keeps its fixture numbers,
// and the taskbar gets only a state, with no value.
TEST_F(ProgressTest, MarqueeModeSwitchesTheBarAndTheTaskbarAndBack) {
  Published("0", "200", "30");
  fake.store.Set("PROGRESSMODE", "Marquee");
  Poll();
  EXPECT_EQ(Text("Bar", "Style"), "pbstMarquee");
  EXPECT_EQ(Bar(), "0/100/0");
  EXPECT_EQ(taskbar.Take(), (Lines{"state 7 1"}));

  // An empty mode restores the normal style, and the published 0/200/30 shows on the same tick.
  fake.store.Set("PROGRESSMODE", "");
  Poll();
  EXPECT_EQ(Text("Bar", "Style"), "pbstNormal");
  EXPECT_EQ(Bar(), "0/200/30");
  EXPECT_EQ(taskbar.Take(), (Lines{"state 7 2", "value 7 30/200"}));
}

// Without a marquee style, every tenth poll moves the position up by one and wraps it from Max
// back to 0. Sampling ticks 9 and 10 of each ten gives 1 then 2, then 2 then 0 (2 is Max, so it
// wraps), then 0 then 1.
TEST_F(ProgressTest, WithoutAMarqueeStyleTheBarStepsEveryTenthRefreshAndWraps) {
  marqueeStyle = false;
  (*page)["Bar"].SetProperty("Max", "2");
  (*page)["Bar"].SetProperty("Position", "1");
  fake.store.Set("PROGRESSMODE", "MARQUEE");
  std::vector<std::string> positions;
  for (int tick = 1; tick <= 30; ++tick) {
    Poll();
    if (tick % 10 == 9 || tick % 10 == 0) positions.push_back(Text("Bar", "Position"));
  }
  EXPECT_EQ(positions, (Lines{"1", "2", "2", "0", "0", "1"}));
  // The style stays normal, as no marquee style is available.
  EXPECT_EQ(Text("Bar", "Style"), "pbstNormal");
}

// One taskbar case: the progress mode, the custom flag and percentage, and the calls expected from
// one poll.
struct TaskbarCase {
  const char* name;
  const char* mode;
  const char* customEnabled;
  const char* customPercent;
  Lines calls;
};
void PrintTo(const TaskbarCase& c, std::ostream* out) { *out << c.name; }


class TaskbarStateTest : public ProgressTest, public ::testing::WithParamInterface<TaskbarCase> {};

// With the custom value enabled, the taskbar value is CUSTOM_TASKBAR_PROGRESS_PERCENT over
// CUSTOM_TASKBAR_PROGRESS_MAX, 7/9 here, in place of the published 30/200.
TEST_P(TaskbarStateTest, FollowsTheModeAndTheCustomValue) {
  Published("0", "200", "30");
  fake.store.Set("PROGRESSMODE", GetParam().mode);
  fake.store.Set("CUSTOM_TASKBAR_PROGRESS_ENABLED", GetParam().customEnabled);
  fake.store.Set("CUSTOM_TASKBAR_PROGRESS_PERCENT", GetParam().customPercent);
  fake.store.Set("CUSTOM_TASKBAR_PROGRESS_MAX", "9");
  Poll();
  EXPECT_EQ(taskbar.Take(), GetParam().calls);
}

// Error and pause modes first send the same state and value as the normal mode and then a state of
// their own. The marquee mode sends one state and no value, even with the custom value enabled.
INSTANTIATE_TEST_SUITE_P(
    Modes, TaskbarStateTest,
    ::testing::Values(TaskbarCase{"Error", "ERROR", "FALSE", "7", {"state 7 2", "value 7 30/200", "state 7 4"}},
                      TaskbarCase{"Pause", "pause", "FALSE", "7", {"state 7 2", "value 7 30/200", "state 7 8"}},
                      TaskbarCase{"CustomValue", "normal", "true", "7", {"state 7 2", "value 7 7/9"}},
                      // A custom percentage that is no number leaves the value as it was.
                      TaskbarCase{"CustomWord", "", "true", "seven", {"state 7 2"}},
                      TaskbarCase{"MarqueeHasNoValue", "MARQUEE", "TRUE", "7", {"state 7 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no taskbar, the tick skips every taskbar call but still moves the bar. taskbarSystem is
// copied when the display is built, so display.reset() makes the next Poll build one without it.
TEST_F(ProgressTest, NoTaskbarOrAnOldSystemGetsNoTaskbarCalls) {
  Published("0", "200", "30");
  taskbar.available = false;
  Poll();
  EXPECT_EQ(Bar(), "0/200/30");
  taskbar.available = true;
  taskbarSystem = false;
  display.reset();
  Poll();
  EXPECT_TRUE(taskbar.calls.empty());
}

// With no page on screen, Refresh still copies the cancel. In a silent run it does too, after
// kThCancelled is reset to FALSE so a new copy can be seen, but the page and the taskbar stay
// untouched.
TEST_F(ProgressTest, SilentRunsAndRunsWithoutAPageOnlyCopyTheCancel) {
  Published("0", "200", "30", "Copying");
  fake.store.Set(script::kIsCancelled, "TRUE");
  pageShown = false;
  EXPECT_TRUE(Display().Refresh("$ZEPH$", true, 0, 0, 0));
  EXPECT_EQ(Var(script::kThCancelled), "TRUE");

  pageShown = true;
  fake.environment.silent = true;
  fake.store.Set(script::kThCancelled, "FALSE");
  EXPECT_TRUE(Display().Refresh("$ZEPH$", true, 0, 0, 0));
  EXPECT_EQ(Var(script::kThCancelled), "TRUE");
  EXPECT_EQ(Bar(), "0/100/0");
  EXPECT_EQ(Text("Status", "Caption"), "");
  EXPECT_TRUE(taskbar.calls.empty());
}

// BindDialog keeps each caption's template, so Refresh can expand them again with the store's
// current values. Refresh returns false here because nothing was cancelled.
TEST_F(ProgressTest, CaptionsAreExpandedAgainFromTheirTemplates) {
  fake.store.Set("PRODUCT", "Alpha");
  fake.store.Set("STEP", "1");
  BindDialog(*page, fake.environment);
  ASSERT_EQ(Text("Heading", "Caption"), "Installing Alpha");
  fake.store.Set("PRODUCT", "Beta");
  fake.store.Set("STEP", "2");

  EXPECT_FALSE(Display().Refresh("Copying $PRODUCT$", false, 0, 10, 5));
  EXPECT_EQ(Text("Heading", "Caption"), "Installing Beta");
  EXPECT_EQ(Text("Step", "Caption"), "Step 2");
  EXPECT_EQ(Text("Next", "Caption"), "Next");
  // The status line shows the worker's text as it is.
  EXPECT_EQ(Text("Status", "Caption"), "Copying $PRODUCT$");
  // Unbinding pairs with the bind above, so no binding outlives the test.
  UnbindDialog(*page, fake.environment);
}

// Percent has Tag 100 and Hint DOWNLOADED: its position is that variable on a 0 to 100 range, and
// a value that is not a number puts it at 100.
TEST_F(ProgressTest, PercentageBarsFollowTheirVariable) {
  fake.store.Set("DOWNLOADED", "64");
  Poll();
  EXPECT_EQ(Bar("Percent"), "0/100/64");
  fake.store.Set("DOWNLOADED", "some");
  Poll();
  EXPECT_EQ(Bar("Percent"), "0/100/100");
}

// The page's rules are run after the new position is set: at 199 the condition fails, and at 200
// Next is enabled.
TEST_F(ProgressTest, PageRulesSeeTheNewPosition) {
  page->rules = "if (Bar.Position = 200)  THEN  Next.Enabled := True;";
  Published("0", "200", "199");
  Poll();
  EXPECT_EQ(Text("Next", "Enabled"), "False");
  Published("0", "200", "200");
  Poll();
  EXPECT_EQ(Text("Next", "Enabled"), "True");
}

// The script's PROGRESS and PROGRESSTEXT are read instead of the worker's variables, PROGRESS as a
// percentage, and no cancel is copied.
TEST_F(ProgressTest, TheScriptsProgressShowsAsAPercentageWithoutTouchingTheWorkersCancel) {
  fake.store.Set("PROGRESS", "40");
  fake.store.Set("PROGRESSTEXT", "Halfway");
  fake.store.Set(script::kIsCancelled, "TRUE");
  Display().ScriptProgressChanged();
  EXPECT_EQ(Bar(), "0/100/40");
  EXPECT_EQ(Text("Status", "Caption"), "Halfway");
  EXPECT_EQ(Var(script::kThCancelled), "unchanged");

  fake.store.Set("PROGRESS", "much");
  Display().ScriptProgressChanged();
  EXPECT_EQ(Text("Bar", "Position"), "100");
}

// BeforeCommand acts only while a modeless page shows. It copies PROGRESS and PROGRESSTEXT into
// the worker's variables, stamps kLastDelegateTick from tickCount (1234 in the fixture) and
// handles one message.
TEST_F(ProgressTest, BeforeEachCommandAModelessPagePublishesTheScriptsProgressWhenItChanged) {
  fake.store.Set("PROGRESS", "40");
  fake.store.Set("PROGRESSTEXT", "Halfway");
  Display().BeforeCommand(/*modelessShowing=*/false);
  EXPECT_EQ(Var(script::kThProgress), "0");
  EXPECT_EQ(messagesHandled, 0);

  Display().BeforeCommand(true);
  EXPECT_EQ(Var(script::kThProgress), "40");
  EXPECT_EQ(Var(script::kThProgressText), "Halfway");
  EXPECT_EQ(Var(script::kLastDelegateTick), "1234");
  EXPECT_EQ(messagesHandled, 1);

  // The worker's position is overwritten only when the script's values changed since the last
  // copy; here they did not, so no message is handled either.
  fake.store.Set(script::kThProgress, "worker's");
  Display().BeforeCommand(true);
  EXPECT_EQ(Var(script::kThProgress), "worker's") << "nothing changed since the last check";
  EXPECT_EQ(messagesHandled, 1);

  // A change to the text alone counts, and both values are copied again.
  fake.store.Set("PROGRESSTEXT", "Nearly");
  Display().BeforeCommand(true);
  EXPECT_EQ(Var(script::kThProgress), "40");
  EXPECT_EQ(Var(script::kThProgressText), "Nearly");
  EXPECT_EQ(messagesHandled, 2);
}

}  // namespace
}  // namespace vantrel::dialogs
