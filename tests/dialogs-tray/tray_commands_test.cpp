// "System Tray" and "MessageBalloon" in whole script runs. The hidden main window is a fake that
// records each call, and a modeless display leaves a page (window 4242) for the tray to hide.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantrel/dialogs/dialog_commands.h"
#include "vantrel/dialogs/model_component.h"
#include "vantrel/dialogs/testing/fake_main_window.h"
#include "vantrel/dialogs/testing/recording_taskbar.h"
#include "vantrel/script/mscriptexec.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/test_script.h"

namespace vantrel::dialogs {
namespace {

using script::testing::MakeScript;
using Calls = std::vector<std::string>;

// Window handle that every display reports. It appears in the fake main window's calls (for
// example "minimise 4242") and is also the taskbar window given to the progress display.
constexpr std::intptr_t kPageWindow = 4242;

// A form with no components. The tray and balloon commands only need some dialog to be found.
class PageDialog final : public DialogForm {
 public:
  PageDialog() : form_("TPoolTemplate", "") {}
  Component& Form() override { return form_; }
  std::vector<Component*> Components() override { return {}; }

 private:
  ModelComponent form_;
};

// Every display finds a page; a modeless one leaves window 4242 on screen.
class PageUi final : public DialogUi {
 public:
  DialogForm* FindDialog(std::string_view) override { return &page_; }
  // Modal and modeless displays alike report kPageWindow as their window.
  ShowOutcome ShowDialog(std::string_view, bool modal) override { return {modal ? 6 : 0, "", kPageWindow}; }
  void HideDialog(std::string_view) override {}
  void FreezeModeless(bool) override {}
  DialogForm* CurrentDialog() override { return nullptr; }

 private:
  PageDialog page_;
};

class TrayCommandsTest : public ::testing::Test {
 protected:
  // Interpreter commands and dialog commands share one table. The service lambdas capture this
  // fixture, so they point at members that live as long as the table.
  TrayCommandsTest() {
    script::RegisterInterpreterCommands(commands);
    DialogServices services;
    services.dialogs = [this]() -> DialogUi* { return &ui; };
    services.mainWindow = [this]() -> MainWindowUi* { return &mainWindow; };
    services.progress = [this]() -> ProgressDisplay* { return &progress; };
    RegisterDialogCommands(commands, std::move(services));
    environment.supportFolder = "C:\\temp\\oru1\\";
    dialogEnvironment.store = &store;
  }

  // Called from progress's member initialiser, before the constructor body runs. dialogEnvironment
  // and taskbar are declared earlier, so they already exist. dialogEnvironment.store is assigned
  // later in the constructor body, but the progress display holds a pointer and so sees that
  // assignment.
  ProgressDisplay MakeProgress() {
    ProgressDisplayServices services;
    services.environment = &dialogEnvironment;
    services.taskbar = &taskbar;
    services.taskbarWindow = [] { return kPageWindow; };
    return ProgressDisplay(std::move(services));
  }

  // The compiled script is kept in a member so that it outlives the run.
  script::RunOutcome Run(const std::vector<std::string>& lines) {
    compiled = MakeScript(lines);
    return script::RunScript(compiled, store, host, commands, environment, hooks);
  }

  PageUi ui;
  testing::FakeMainWindow mainWindow;
  script::CompiledScript compiled;
  script::TVariableManager store;
  DialogEnvironment dialogEnvironment;
  testing::RecordingTaskbar taskbar;
  ProgressDisplay progress = MakeProgress();
  script::testing::FakeRunHost host;
  script::CommandTable commands;
  script::RunEnvironment environment;
  script::RunHooks hooks;
};

// One tray case: the run's silence, whether the notification area exists, the main-window calls
// expected in order, and whether the window ends minimised.
struct TrayCase {
  const char* name;
  std::vector<std::string> script;  // after "Set Variable|TITLE|My Setup" and a modeless display
  bool silent = false;
  bool trayAvailable = true;
  Calls calls;
  bool minimised = false;
};

// The four System Tray flags are positional. The first shows the icon and minimises, the second
// only shows the icon, the third restores, and the fourth removes the icon and restores. Missing
// flags count as false, and only the exact text "TRUE" sets a flag. The icon text is the TITLE
// variable.
const TrayCase kTrayCases[] = {
    {"MinimiseShowsTheIconAndHidesThePage",
     {"System Tray|TRUE|FALSE|FALSE|FALSE"},
     false,
     true,
     {"icon My Setup", "minimise 4242"},
     true},
    {"FlagsAreExpanded",
     {"Set Variable|MIN|TRUE", "System Tray|$MIN$"},
     false,
     true,
     {"icon My Setup", "minimise 4242"},
     true},
    // Nothing to click would bring the pages back.
    {"MinimiseWithoutANotificationAreaKeepsThePagesShowing",
     {"System Tray|TRUE"},
     false,
     false,
     {"icon My Setup"},
     false},
    {"SilentRunShowsNoIconAndSoNeverMinimises", {"System Tray|TRUE|TRUE"}, true, true, {}, false},
    {"OnlyTheExactTextTrueCounts", {"System Tray|true|1|yes|True"}, false, true, {}, false},
    {"ShowIconAlone", {"System Tray|FALSE|TRUE"}, false, true, {"icon My Setup"}, false},
    {"AllFourInTheirOrder",
     {"System Tray|TRUE|TRUE|TRUE|TRUE"},
     false,
     true,
     {"icon My Setup", "minimise 4242", "icon My Setup", "restore 4242", "hide icon", "restore 4242"},
     false},
    // A silent display leaves no window behind.
    {"RestoreInASilentRunStillRestores", {"System Tray|FALSE|FALSE|TRUE"}, true, true, {"restore 0"}, false},
    {"AfterHideDialogThereIsNoOwner",
     {"Hide Dialog", "System Tray|FALSE|FALSE|FALSE|TRUE"},
     false,
     true,
     {"hide icon", "restore 0"},
     false},
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const TrayCase& c, std::ostream* out) { *out << c.name; }

class SystemTrayCommand : public TrayCommandsTest, public ::testing::WithParamInterface<TrayCase> {};

// Silence and tray availability are set before the run. The script is prefixed with a TITLE and a
// modeless display, so a page window exists for the tray to act on.
TEST_P(SystemTrayCommand, CallsTheMainWindow) {
  const TrayCase& c = GetParam();
  environment.silent = c.silent;
  mainWindow.trayAvailable = c.trayAvailable;
  std::vector<std::string> lines = {"Set Variable|TITLE|My Setup", "Display Dialog|progress|RES|FALSE"};
  lines.insert(lines.end(), c.script.begin(), c.script.end());
  const script::RunOutcome outcome = Run(lines);
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  EXPECT_EQ(mainWindow.calls, c.calls);
  EXPECT_EQ(mainWindow.minimised, c.minimised);
}

// Uses each case's name as the parameterised test's suffix.
INSTANTIATE_TEST_SUITE_P(Cases, SystemTrayCommand, ::testing::ValuesIn(kTrayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Trace: icon 9 is unknown before any known icon, so -1 is sent. Icon 1 is then kept. Icon 3 is
// unknown, so 1 stays. Timeouts in seconds are clamped to 10..30 and sent in milliseconds: 5
// becomes 10000 and 45 becomes 30000. Each balloon is followed by an attention timer call with the
// same milliseconds.
TEST_F(TrayCommandsTest, BalloonTextsAreExpandedTimeoutClampedAndUnknownIconsKeepThePreviousOne) {
  Run({"Set Variable|TITLE|My Setup", "Set Variable|WHO|Ann",
       "MessageBalloon|Hello $WHO$|Installing for $WHO$|9|20",  // no icon before the first known one
       "MessageBalloon|Warned|b|1|5",                           // raised to 10 s
       "MessageBalloon|Still warned|c|3|45",                    // lowered to 30 s, icon kept
       "MessageBalloon|Error|d|2|10"});
  EXPECT_EQ(mainWindow.calls, (Calls{"balloon Hello Ann|Installing for Ann|-1|20000|My Setup", "attention timer 20000",
                                     "balloon Warned|b|1|10000|My Setup", "attention timer 10000",
                                     "balloon Still warned|c|1|30000|My Setup", "attention timer 30000",
                                     "balloon Error|d|2|10000|My Setup", "attention timer 10000"}));
}

TEST_F(TrayCommandsTest, BalloonTextsAreTranslatedBeforeExpansion) {
  // The hook tags each text with its field position, 1 for the title and 2 for the body. The icon
  // and timeout reach the main window unchanged, so they are not passed through the hook.
  hooks.translateCommandText = [](std::string_view text, std::string_view, std::size_t position) {
    return "[" + std::string(text) + "#" + std::to_string(position) + "]";
  };
  Run({"Set Variable|TITLE|T", "Set Variable|WHO|Ann", "Set Variable|LANGUAGE|German",
       "MessageBalloon|Hi $WHO$|Text|0|10"});
  ASSERT_FALSE(mainWindow.calls.empty());
  EXPECT_EQ(mainWindow.calls.front(), "balloon [Hi Ann#1]|[Text#2]|0|10000|T");
}

TEST_F(TrayCommandsTest, SilentBalloonShowsNothingAndTheIconIsNotRemembered) {
  environment.silent = true;
  // The first balloon is silent and sends nothing. After SILENT is set to "FALSE", the second
  // balloon shows. Its unknown icon 7 gives -1 rather than 2, because the silent balloon's icon
  // was never remembered.
  Run({"Set Variable|TITLE|T", "MessageBalloon|a|a|2|10", "Set Variable|SILENT|FALSE", "MessageBalloon|b|b|7|10"});
  EXPECT_EQ(mainWindow.calls, (Calls{"balloon b|b|-1|10000|T", "attention timer 10000"}));
}

// The taskbar button tells the tray icon's story: the overlay while the icon shows, attention
// while a balloon shows.
TEST_F(TrayCommandsTest, TaskbarOverlayFollowsTheIconAndABalloonAsksForAttention) {
  // Showing the icon turns the overlay on with the title. The balloon adds a state call for the
  // page window, and the fourth tray flag turns the overlay off.
  Run({"Set Variable|TITLE|My Setup", "System Tray|FALSE|TRUE", "MessageBalloon|t|x|0|10",
       "System Tray|FALSE|FALSE|FALSE|TRUE"});
  EXPECT_EQ(taskbar.Take(), (Calls{"overlay 4242 on My Setup", "state 4242 8", "overlay 4242 off"}));
  EXPECT_TRUE(progress.AttentionOn()) << "switched off by the main window's timer, not by the command";
  EXPECT_FALSE(progress.OverlayOn());
}

TEST_F(TrayCommandsTest, SilentRunLeavesTheTaskbarAlone) {
  environment.silent = true;
  // Even the minimise and show-icon flags and a balloon leave no taskbar calls in a silent run.
  Run({"System Tray|TRUE|TRUE", "MessageBalloon|t|x|0|10"});
  EXPECT_TRUE(taskbar.Take().empty());
}

// A balloon command whose icon or timeout is not a plain integer, plus the quoted value the error
// text must contain.
struct BadBalloon {
  const char* name;
  const char* command;
  bool silent;
  const char* named;  // the value the error names
};

// An empty value or a unit suffix is rejected like any other non-number. The silent case shows
// that the values are checked before silence is considered.
const BadBalloon kBadBalloons[] = {
    {"IconNotANumber", "MessageBalloon|t|x|warning|10", false, "\"warning\""},
    {"EmptyTimeout", "MessageBalloon|t|x|1|", false, "\"\""},
    {"TimeoutWithUnit", "MessageBalloon|t|x|1|10s", false, "\"10s\""},
    {"EvenInASilentRun", "MessageBalloon|t|x|1|ten", true, "\"ten\""},
};

void PrintTo(const BadBalloon& c, std::ostream* out) { *out << c.name; }

class BadBalloonCommand : public TrayCommandsTest, public ::testing::WithParamInterface<BadBalloon> {};

TEST_P(BadBalloonCommand, IsARunTimeErrorNamingTheValue) {
  environment.silent = GetParam().silent;
  // The following Set Variable checks that the error stops the run before the next command.
  const script::RunOutcome outcome = Run({GetParam().command, "Set Variable|AFTER|reached"});
  EXPECT_EQ(outcome.end, script::RunEnd::kRuntimeError);
  EXPECT_NE(outcome.errorText.find(GetParam().named), std::string::npos) << outcome.errorText;
  EXPECT_FALSE(store.Exists("AFTER"));
  // No main-window call means that a bad value is caught before anything is shown.
  EXPECT_TRUE(mainWindow.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadBalloonCommand, ::testing::ValuesIn(kBadBalloons),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::dialogs
