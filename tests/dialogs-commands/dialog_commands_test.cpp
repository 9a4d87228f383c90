// "Display Dialog", "Hide Dialog" and "MessageBox" in whole script runs. The dialog layer is a fake
// that answers each display with the next scripted outcome and records what the commands asked of
// it; binding is a record of its calls, so the order of unbinding, freezing and binding shows.
// Message boxes are recorded with the taskbar state they were shown under.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vantrel/dialogs/dialog_commands.h"
#include "vantrel/dialogs/model_component.h"
#include "vantrel/dialogs/progress_display.h"
#include "vantrel/dialogs/taskbar.h"
#include "vantrel/script/mscriptexec.h"
#include "vantrel/script/testing/captured_log.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/test_script.h"

namespace vantrel::dialogs {
namespace {

using script::testing::MakeScript;
using Expected = std::map<std::string, std::optional<std::string>>;
using Events = std::vector<std::string>;

class FakeDialog final : public DialogForm {
 public:
  explicit FakeDialog(std::string name) : name(std::move(name)), form_("TPoolTemplate", "") {}
  Component& Form() override { return form_; }
  std::vector<Component*> Components() override { return {}; }

  std::string name;

 private:
  ModelComponent form_;
};

class FakeDialogUi final : public DialogUi {
 public:
  DialogForm* FindDialog(std::string_view name) override {
    const auto it = dialogs.find(std::string(name));
    return it == dialogs.end() ? nullptr : it->second.get();
  }
  ShowOutcome ShowDialog(std::string_view name, bool modal) override {
    events.push_back("show " + std::string(name) + (modal ? " modal" : " modeless"));
    shown.emplace_back(name);
    if (!modal) return {0, "", 4242};
    if (outcomes.empty()) return {6, "", 0};
    ShowOutcome next = outcomes.front();
    outcomes.pop_front();
    return next;
  }
  void HideDialog(std::string_view name) override { events.push_back("hide " + std::string(name)); }
  void FreezeModeless(bool frozen) override { events.emplace_back(frozen ? "freeze" : "thaw"); }
  void DialogUnbound(std::string_view name) override { events.push_back("unbound " + std::string(name)); }
  DialogForm* CurrentDialog() override { return nullptr; }

  std::map<std::string, std::unique_ptr<FakeDialog>> dialogs;
  std::deque<ShowOutcome> outcomes;
  Events events;
  std::vector<std::string> shown;
};

// Only the state matters here: what the button shows while a box waits and after it.
class StateTaskbar final : public Taskbar {
 public:
  bool Available() const override { return true; }
  void SetState(std::intptr_t, TaskbarState value) override { state = value; }
  void SetValue(std::intptr_t, std::uint64_t, std::uint64_t) override {}
  void SetOverlay(std::intptr_t, bool, std::string_view) override {}
  bool AddThumbnailButton(std::intptr_t, std::string_view) override { return true; }

  std::optional<TaskbarState> state;
};

struct ShownBox {
  std::intptr_t owner;
  std::string text;
  std::string caption;
  unsigned style;
  std::optional<TaskbarState> taskbar;  // the state while the box was up
};

class DialogCommandsTest : public ::testing::Test {
 protected:
  DialogCommandsTest() {
    script::RegisterInterpreterCommands(commands);
    DialogServices services;
    services.dialogs = [this]() -> DialogUi* { return &ui; };
    services.environment = [this] { return &dialogEnvironment; };
    services.bind = [this](DialogForm& dialog, DialogEnvironment& environment) {
      ui.events.push_back("bind " + static_cast<FakeDialog&>(dialog).name);
      EXPECT_EQ(environment.store, &store);
    };
    services.unbind = [this](DialogForm& dialog, DialogEnvironment&) {
      ui.events.push_back("unbind " + static_cast<FakeDialog&>(dialog).name);
    };
    services.messageBox = [this](std::intptr_t owner, std::string_view text, std::string_view caption, unsigned style) {
      boxes.push_back({owner, std::string(text), std::string(caption), style, taskbar.state});
      return boxAnswer;
    };
    services.progress = [this] { return progress.get(); };
    RegisterDialogCommands(commands, std::move(services));
    dialogEnvironment.store = &store;
    ProgressDisplayServices progressServices;
    progressServices.environment = &dialogEnvironment;
    progressServices.taskbar = &taskbar;
    progressServices.currentDialog = [] { return nullptr; };
    progressServices.taskbarWindow = [] { return std::intptr_t{4242}; };
    progressServices.handleOneMessage = [] {};
    progressServices.tickCount = [] { return std::uint32_t{1000}; };
    progress = std::make_unique<ProgressDisplay>(std::move(progressServices));
    environment.supportFolder = "C:\\temp\\oru1\\";
  }

  // Runs the script after loading a dialog for every active "Display Dialog" (named by its line
  // index), as the launcher does, except for the lines in notLoaded.
  script::RunOutcome Run(const std::vector<std::string>& lines, const std::set<std::size_t>& notLoaded = {}) {
    compiled = MakeScript(lines);
    for (std::size_t i = 0; i < compiled.CommandCount(); ++i) {
      if (compiled.CommandName(i) != "Display Dialog" || compiled.IsDisabled(i) || notLoaded.count(i) != 0) continue;
      ui.dialogs[std::to_string(i)] = std::make_unique<FakeDialog>(std::to_string(i));
    }
    return script::RunScript(compiled, store, host, commands, environment, hooks);
  }

  void ExpectVariables(const Expected& expected) {
    for (const auto& [name, value] : expected) {
      if (value) {
        EXPECT_EQ(store.TryGet(name), value) << "variable " << name;
      } else {
        EXPECT_FALSE(store.Exists(name)) << "variable " << name << " should not exist, holds " << store.Get(name);
      }
    }
  }

  FakeDialogUi ui;
  DialogEnvironment dialogEnvironment;
  script::CompiledScript compiled;
  script::TVariableManager store;
  script::testing::FakeRunHost host;
  script::CommandTable commands;
  script::RunEnvironment environment;
  script::RunHooks hooks;
  StateTaskbar taskbar;
  std::unique_ptr<ProgressDisplay> progress;
  std::vector<ShownBox> boxes;
  int boxAnswer = 1;
};

// Display Dialog parameters: definition | result variable | modal | condition | (unused) | skip value.
struct DisplayCase {
  const char* name;
  std::vector<std::string> script;  // the display under test is the last line
  std::optional<ShowOutcome> outcome;
  std::optional<std::string> shown;  // "modal", "modeless", or nullopt when the display is skipped
  Expected expected;
};

const DisplayCase kDisplayCases[] = {
    {"ModalNext", {"Display Dialog|welcome|RES|TRUE"}, ShowOutcome{6}, "modal", {{"RES", "NEXT"}, {"WINDOWHANDLE", "0"}}},
    {"MinusOneIsModal", {"Display Dialog|welcome|RES|-1"}, ShowOutcome{7}, "modal", {{"RES", "BACK"}}},
    {"ModalCancel", {"Display Dialog|welcome|RES|true"}, ShowOutcome{2}, "modal", {{"RES", "CANCEL"}}},
    {"CustomButtonUpperCased",
     {"Display Dialog|welcome|RES|TRUE"},
     ShowOutcome{8, "btnReadme"},
     "modal",
     {{"RES", "BTNREADME"}}},
    {"ModelessKeepsTheWindowHandle",
     {"Set Variable|WINDOWHANDLE|0", "Display Dialog|progress|RES|FALSE"},
     std::nullopt,
     "modeless",
     {{"RES", "NOTMODAL"}, {"WINDOWHANDLE", "4242"}}},
    {"AnythingButTrueIsModeless", {"Display Dialog|progress|RES|yes"}, std::nullopt, "modeless", {{"RES", "NOTMODAL"}}},
    {"NeverProducedCodeLeavesTheResult",
     {"Set Variable|RES|old", "Display Dialog|welcome|RES|TRUE"},
     ShowOutcome{4},
     "modal",
     {{"RES", "old"}}},
    {"NeverProducedCodeDefinesAMissingResultEmpty",
     {"Display Dialog|welcome|RES|TRUE"},
     ShowOutcome{1},
     "modal",
     {{"RES", ""}}},
    {"ResultVariableWithDollarSigns",
     {"Set Variable|RES|", "Display Dialog|welcome|$RES$|TRUE"},
     ShowOutcome{6},
     "modal",
     {{"RES", "NEXT"}}},
    {"NoResultVariable", {"Display Dialog|welcome||TRUE"}, ShowOutcome{6}, "modal", {{"RES", std::nullopt}}},
    // Skip condition: the truth of the variable against the truth of the skip value.
    {"SkippedByReference",
     {"Set Variable|SHOWN|TRUE", "Display Dialog|welcome|RES|TRUE|$SHOWN$||TRUE"},
     ShowOutcome{6},
     std::nullopt,
     {{"RES", std::nullopt}}},
    {"SkippedByBareName",
     {"Set Variable|SHOWN|-1", "Display Dialog|welcome|RES|TRUE|SHOWN||true"},
     ShowOutcome{6},
     std::nullopt,
     {{"RES", std::nullopt}}},
    {"NotSkippedWhenTruthsDiffer",
     {"Set Variable|SHOWN|FALSE", "Display Dialog|welcome|RES|TRUE|$SHOWN$||TRUE"},
     ShowOutcome{6},
     "modal",
     {{"RES", "NEXT"}}},
    {"AnyUntrueValueMatchesAFalseSkipValue",
     {"Set Variable|SHOWN|yes", "Display Dialog|welcome|RES|TRUE|$SHOWN$||FALSE"},
     ShowOutcome{6},
     std::nullopt,
     {{"RES", std::nullopt}}},
    {"NoConditionNeverSkips", {"Display Dialog|welcome|RES|TRUE|||FALSE"}, ShowOutcome{6}, "modal", {{"RES", "NEXT"}}},
};

class DisplayDialogTable : public DialogCommandsTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayDialogTable, ShowsOrSkipsAndStoresTheResult) {
  const DisplayCase& c = GetParam();
  if (c.outcome) ui.outcomes.push_back(*c.outcome);
  const script::RunOutcome outcome = Run(c.script);
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  const std::string index = std::to_string(c.script.size() - 1);
  if (c.shown) {
    EXPECT_EQ(ui.events, (Events{"freeze", "bind " + index, "thaw", "show " + index + " " + *c.shown}));
  } else {
    EXPECT_TRUE(ui.events.empty());
  }
  ExpectVariables(c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayDialogTable, ::testing::ValuesIn(kDisplayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A modal dialog stays bound until the next display binds; a modeless one until "Hide Dialog" has
// run and the next display binds. The layer learns which dialog was unbound last (it hides that
// one's window with the next page switch).
TEST_F(DialogCommandsTest, UnbindingIsLazyAndPrecedesTheNextBinding) {
  const script::RunOutcome outcome =
      Run({"Display Dialog|welcome|RES|TRUE", "Display Dialog|progress|RES|FALSE", "Set Variable|X|1",
           "Display Dialog|more|RES|FALSE", "Hide Dialog", "Display Dialog|finish|RES|TRUE"});
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  EXPECT_EQ(ui.events, (Events{"freeze", "bind 0", "thaw", "show 0 modal",                               //
                               "unbind 0", "unbound 0", "freeze", "bind 1", "thaw", "show 1 modeless",  //
                               "freeze", "bind 3", "thaw", "show 3 modeless",                           //
                               "hide 3", "hide temp",                                                   //
                               "unbind 3", "unbound 3", "freeze", "bind 5", "thaw", "show 5 modal"}));
  ExpectVariables({{"RES", "NEXT"}, {"WINDOWHANDLE", "0"}});
}

struct WizardCase {
  const char* name;
  std::vector<ShowOutcome> outcomes;
  std::vector<std::string> shown;
  std::string result;
};

// The loop: 1 welcome, 2 licence (skipped while SKIP is TRUE), 3 folder; line 6 runs after it.
const WizardCase kWizardCases[] = {
    {"Forward", {{6}, {6}, {6}}, {"1", "2", "3"}, "NEXT"},
    {"BackAndForth", {{6}, {7}, {6}, {6}, {6}}, {"1", "2", "1", "2", "3"}, "NEXT"},
    {"CancelLeavesTheLoop", {{6}, {2}}, {"1", "2"}, "CANCEL"},
    {"BackOnTheFirstLeavesTheLoop", {{7}}, {"1"}, "BACK"},
    // A custom button named like a navigation result is still a custom result: the direction stays.
    {"CustomResultKeepsTheDirection", {{6}, {8, "Back"}, {6}}, {"1", "2", "3"}, "NEXT"},
    {"CustomResultAfterBackKeepsGoingBack",
     {{6}, {6}, {7}, {8, "Next"}},
     {"1", "2", "3", "2", "1", "2", "3"},
     "NEXT"},
};

class WizardLoopTable : public DialogCommandsTest, public ::testing::WithParamInterface<WizardCase> {};

TEST_P(WizardLoopTable, NavigatesByTheDialogResults) {
  const WizardCase& c = GetParam();
  ui.outcomes.assign(c.outcomes.begin(), c.outcomes.end());
  const script::RunOutcome outcome =
      Run({"Set Variable|SKIP|FALSE", "Wizard Loop", "Display Dialog|welcome|RES", "Display Dialog|licence|RES||SKIP||TRUE",
           "Display Dialog|folder|RES|FALSE", "End", "Set Variable|AFTER|$RES$"});
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  std::vector<std::string> shown;
  for (const std::string& index : ui.shown) shown.push_back(std::to_string(std::stoi(index) - 1));
  EXPECT_EQ(shown, c.shown);
  ExpectVariables({{"AFTER", c.result}});
  // Inside the loop every display is modal, whatever its modal parameter says.
  for (const std::string& event : ui.events) EXPECT_EQ(event.find("modeless"), std::string::npos) << event;
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardLoopTable, ::testing::ValuesIn(kWizardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogCommandsTest, SkippedWizardDialogIsPassedOverBothWays) {
  ui.outcomes = {{6}, {7}, {6}, {6}};
  const script::RunOutcome outcome =
      Run({"Set Variable|SKIP|TRUE", "Wizard Loop", "Display Dialog|welcome|RES", "Display Dialog|licence|RES||SKIP||TRUE",
           "Display Dialog|folder|RES", "End"});
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  EXPECT_EQ(ui.shown, (std::vector<std::string>{"2", "4", "2", "4"}));
  ExpectVariables({{"RES", "NEXT"}});
}

// No window and no binding in a silent run; modal displays answer NEXT, so a wizard runs through.
TEST_F(DialogCommandsTest, SilentRunAnswersNextWithoutWindows) {
  environment.silent = true;
  const script::RunOutcome outcome =
      Run({"Wizard Loop", "Display Dialog|welcome|RES", "Display Dialog|folder|RES", "End",
           "Set Variable|WIZARD_RESULT|$RES$", "Display Dialog|progress|PROGRESS|FALSE",
           "Display Dialog|finish|FINISH|TRUE"},
          /*notLoaded=*/{6});
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  EXPECT_TRUE(ui.events.empty());
  ExpectVariables({{"WIZARD_RESULT", "NEXT"}, {"PROGRESS", "NOTMODAL"}, {"FINISH", "NEXT"}, {"WINDOWHANDLE", "0"}});
}

// A modal display of a dialog that was never loaded could never end: the run ends with a run-time
// error that the log explains. A modeless one shows nothing and the script goes on.
TEST_F(DialogCommandsTest, DialogNeverLoaded) {
  script::testing::CapturedLog log;
  const script::RunOutcome modeless = Run({"Display Dialog|progress|RES|FALSE", "Set Variable|AFTER|1"}, {0});
  EXPECT_EQ(modeless.end, script::RunEnd::kCompleted) << modeless.errorText;
  ExpectVariables({{"RES", "NOTMODAL"}, {"WINDOWHANDLE", "0"}, {"AFTER", "1"}});

  store.Clear();
  const script::RunOutcome modal = Run({"Display Dialog|welcome|RES|TRUE", "Set Variable|AFTER|1"}, {0});
  EXPECT_EQ(modal.end, script::RunEnd::kRuntimeError);
  EXPECT_NE(modal.errorText.find("welcome.dfm"), std::string::npos) << modal.errorText;
  ExpectVariables({{"RES", std::nullopt}, {"AFTER", std::nullopt}});
  bool logged = false;
  for (const std::string& line : log.lines) logged = logged || line.find("welcome.dfm") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_TRUE(ui.events.empty());
}

// MessageBox parameters: caption | text | icon | buttons | result variable.
struct BoxCase {
  const char* name;
  std::string icon;
  std::string buttons;
  int answer;
  unsigned style;
  std::string result;
  TaskbarState taskbar;
};

const BoxCase kBoxCases[] = {
    {"InformationAbortRetryIgnore", "0", "0", 3, 0x42, "ABORT", TaskbarState::kPaused},
    {"QuestionOk", "1", "1", 1, 0x20, "OK", TaskbarState::kPaused},
    {"WarningOkCancel", "2", "2", 2, 0x31, "CANCEL", TaskbarState::kPaused},
    {"ErrorRetryCancel", "3", "3", 4, 0x15, "RETRY", TaskbarState::kError},
    {"InformationYesNo", "0", "4", 7, 0x44, "NO", TaskbarState::kPaused},
    {"ErrorYesNoCancel", "3", "5", 6, 0x13, "YES", TaskbarState::kError},
    {"IgnoreAnswer", "2", "0", 5, 0x32, "IGNORE", TaskbarState::kPaused},
    {"CodesFromVariables", "$ICON$", "$BUTTONS$", 1, 0x21, "OK", TaskbarState::kPaused},
};

class MessageBoxTable : public DialogCommandsTest, public ::testing::WithParamInterface<BoxCase> {};

// The style is the sum of icon and button set; the taskbar asks for attention (error for an error
// box) while the box waits and goes back to what it showed afterwards.
TEST_P(MessageBoxTable, ShowsTheStyleAndStoresTheAnswer) {
  const BoxCase& c = GetParam();
  boxAnswer = c.answer;
  const script::RunOutcome outcome =
      Run({"Set Variable|ICON|1", "Set Variable|BUTTONS|2", "Set Variable|WHO|World",
           "MessageBox|Caption $WHO$|Hello $WHO$|" + c.icon + "|" + c.buttons + "|ANSWER"});
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].style, c.style);
  EXPECT_EQ(boxes[0].caption, "Caption World");
  EXPECT_EQ(boxes[0].text, "Hello World");
  EXPECT_EQ(boxes[0].taskbar, c.taskbar);
  EXPECT_NE(taskbar.state, c.taskbar);
  EXPECT_FALSE(progress->AttentionOn());
  ExpectVariables({{"ANSWER", c.result}});
  EXPECT_TRUE(host.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxTable, ::testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A code outside the tables would otherwise become some other box (a missing icon, a button set
// the script does not expect answers from): the run ends naming the value, and nothing is shown.
TEST_F(DialogCommandsTest, MessageBoxCodesOutsideTheTablesAreRunTimeErrors) {
  struct Case {
    std::string icon;
    std::string buttons;
    std::string named;  // the value the error names
  };
  const Case cases[] = {
      {"4", "1", "icon \"4\""},          {"-1", "1", "icon \"-1\""},      {"", "1", "icon \"\""},
      {"info", "1", "icon \"info\""},    {"0", "6", "set \"6\""},         {"0", "1.0", "set \"1.0\""},
      {"0", " 1", "set \" 1\""},         {"0", "99999999999", "set \"99999999999\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("icon '" + c.icon + "' buttons '" + c.buttons + "'");
    store.Clear();
    const script::RunOutcome outcome =
        Run({"MessageBox|Caption|Text|" + c.icon + "|" + c.buttons + "|ANSWER", "Set Variable|AFTER|1"});
    EXPECT_EQ(outcome.end, script::RunEnd::kRuntimeError);
    EXPECT_NE(outcome.errorText.find(c.named), std::string::npos) << outcome.errorText;
    EXPECT_FALSE(store.Exists("AFTER"));
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(progress->AttentionOn());
}

// Nothing is asked in a silent run, not even a box the script got wrong; the result variable keeps
// whatever the script put there.
TEST_F(DialogCommandsTest, SilentMessageBoxShowsNothingAndLeavesTheResult) {
  environment.silent = true;
  const script::RunOutcome outcome =
      Run({"Set Variable|ANSWER|before", "MessageBox|Caption|Text|1|4|ANSWER", "MessageBox|Caption|Text|9|9|OTHER"});
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(host.boxes.empty());
  ExpectVariables({{"ANSWER", "before"}, {"OTHER", std::nullopt}});
}

// The box belongs to the modeless page on screen, and to no window once that page is hidden or a
// modal display has ended.
TEST_F(DialogCommandsTest, MessageBoxIsOwnedByTheModelessPage) {
  const script::RunOutcome outcome =
      Run({"MessageBox|C|before any page|0|1|", "Display Dialog|progress|RES|FALSE", "MessageBox|C|on the page|0|1|",
           "Hide Dialog", "MessageBox|C|after hiding|0|1|", "Display Dialog|progress2|RES|FALSE",
           "Display Dialog|finish|RES|TRUE", "MessageBox|C|after a modal page|0|1|"});
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].owner, 0);
  EXPECT_EQ(boxes[1].owner, 4242);
  EXPECT_EQ(boxes[2].owner, 0);
  EXPECT_EQ(boxes[3].owner, 0);
}

// With a language active, caption and text are translated as the command's first and second text
// and then expanded; an unanswered box (0) defines the result variable without a value.
TEST_F(DialogCommandsTest, MessageBoxTranslatesThenExpands) {
  hooks.translateCommandText = [](std::string_view text, std::string_view, std::size_t position) {
    return "[" + std::to_string(position) + ":" + std::string(text) + " $WHO$]";
  };
  boxAnswer = 0;
  const script::RunOutcome outcome =
      Run({"Set Variable|WHO|World", "Set Variable|LANGUAGE|Deutsch", "MessageBox|Title|Body|0|1|$ANSWER$"});
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "[1:Title World]");
  EXPECT_EQ(boxes[0].text, "[2:Body World]");
  ExpectVariables({{"ANSWER", ""}});
}

}  // namespace
}  // namespace vantrel::dialogs
