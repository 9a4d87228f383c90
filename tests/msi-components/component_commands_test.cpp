// The component commands in whole interpreter runs: the run's hooks prepare the list (the
// predefined component, the compiled size table), the state-file commands work on an in-memory
// file system, and a translator stands in for the active setup language.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "memory_files.h"
#include "vantrel/msi/component_commands.h"
#include "vantrel/msi/component_list.h"
#include "vantrel/script/mscriptexec.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/test_script.h"

namespace vantrel::msi {
namespace {

using Expected = std::map<std::string, std::string>;

// Runs whole scripts through the interpreter with the component commands and hooks. The store,
// host and file system persist across the Run calls of one test.
class ComponentCommands : public ::testing::Test {
 protected:
  ComponentCommands() {
    script::RegisterInterpreterCommands(commands);
    // The state-file commands read and write the in-memory files, so tests can plant unreadable or
    // unwritable paths.
    RegisterComponentCommands(commands, files.Files());
    AddComponentHooks(hooks);
    // The lists as a command sees them, for what no command reports.
    commands.Register("Inspect Components", [this](script::CommandContext& c) { seen = ComponentsOf(c.Run()).Contents(); });
  }

  script::RunOutcome Run(const std::vector<std::string>& lines) {
    compiled = script::testing::MakeScript(lines);
    // Each run gets the same compiled size table, given as name, size pairs.
    compiled.componentSizes = sizes;
    return script::RunScript(compiled, store, host, commands, environment, hooks);
  }

  void ExpectVariables(const Expected& expected) {
    // A variable that was never set fails the comparison, so each expected name must have been
    // written by the script.
    for (const auto& [name, value] : expected) EXPECT_EQ(store.TryGet(name), value) << "variable " << name;
  }

  // Sizes in bytes: Core 1000, Help 250, Extras 40.
  std::vector<std::string> sizes = {"Core", "1000", "Help", "250", "Extras", "40"};
  testing::MemoryFiles files;
  script::CompiledScript compiled;
  script::TVariableManager store;
  script::testing::FakeRunHost host;
  script::CommandTable commands;
  script::RunEnvironment environment;
  script::RunHooks hooks;
  ComponentList::Lists seen;
};

struct CommandCase {
  const char* name;
  std::vector<std::string> script;
  Expected expected;
};

// In the first case, "extras", "HELP" and the names work in any case. A state of -1 reads FALSE, a
// deleted component reads FALSE, and an unknown one reads FALSE. The predefined component reads
// TRUE without any Define in the script.
const CommandCase kCommandCases[] = {
    {"StatesOfSelectedUnselectedDeletedUnknownAndPredefined",
     {"Define Component|Core|TRUE|The program", "Define Component|Help|FALSE|", "Define Component|Extras|-1|",
      "Delete Component|extras", "Get Component State|Core|A", "Get Component State|HELP|B",
      "Get Component State|Extras|C", "Get Component State|Ghost|$D$",
      "Get Component State|ZEPH-PREDEF-COMPONENT|E"},
     {{"A", "TRUE"}, {"B", "FALSE"}, {"C", "FALSE"}, {"D", "FALSE"}, {"E", "TRUE"}}},
    {"SetStateIgnoresLockAndHidingAndNamesAreExpanded",
     {"Set Variable|WHICH|Help", "Define Component|$WHICH$|FALSE|", "Set Component Choice|Help|FALSE",
      "Set Component Visibility|Help|FALSE", "Set Component State|$WHICH$|TRUE", "Get Component State|Help|A",
      "Delete Component|Help", "Define Component|Help|FALSE|again", "Get Component State|Help|B"},
     {{"A", "TRUE"}, {"B", "TRUE"}}},
    {"SpacesOfComponentsAndTheSelectedTotal",
     {"Define Component|Core|TRUE|", "Define Component|Help|TRUE|", "Define Component|Extras|FALSE|",
      "Define Component|New|TRUE|", "Set Variable|BYTES|5", "Set Component Space|New|$BYTES$",
      "Set Component Space|Core|lots", "Get Component Space|Core|A", "Get Component Space|New|B",
      "Get Component Space|Ghost|C", "Get Component Space||TOTAL"},
     {{"A", "1000"}, {"B", "5"}, {"C", "0"}, {"TOTAL", "1255"}}},
};

class ComponentCommandCases : public ComponentCommands, public ::testing::WithParamInterface<CommandCase> {};

// Each case must complete before its variables are checked.
TEST_P(ComponentCommandCases, SetResults) {
  const script::RunOutcome outcome = Run(GetParam().script);
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  ExpectVariables(GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ComponentCommandCases, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentCommands, SelectedTotalOfAMaintenanceRunCanBeNegative) {
  // The bootstrap hook sets the baseline before the script starts. Core's 1000 selected minus 1250
  // gives -250, since Help is not selected.
  hooks.bootstrap = [](script::ScriptRun& run) { ComponentsOf(run).SetInstalledBaseline(1250); };
  ASSERT_EQ(Run({"Define Component|Core|TRUE|", "Define Component|Help|FALSE|", "Get Component Space||TOTAL"}).end,
            script::RunEnd::kCompleted);
  ExpectVariables({{"TOTAL", "-250"}});
}

TEST_F(ComponentCommands, NamesAndDescriptionsAreTranslatedWhileALanguageIsActive) {
  std::vector<std::string> asked;
  // Records each translation request as field position and text, so the test can check which
  // fields reach the translator and in what order.
  hooks.translateCommandText = [&](std::string_view text, std::string_view, std::size_t position) {
    asked.push_back(std::to_string(position) + ":" + std::string(text));
    if (text == "Help") return std::string("Hilfe");
    if (text == "The manual") return std::string("Das $WHAT$");
    return std::string(text);
  };
  // In the third case, "lots" is not a valid size, so Core keeps the table's 1000. Ghost reads 0.
  // The total is Core 1000 plus Help 250 plus New 5, giving 1255; Extras is left out because it is
  // not selected.
  const script::RunOutcome outcome =
      Run({"Define Component|Help|TRUE|The manual", "Set Variable|LANGUAGE|German", "Set Variable|WHAT|Handbuch",
           "Define Component|Help|FALSE|The manual", "Get Component State|Help|STATE", "Get Component Space|Help|SIZE",
           "Inspect Components"});
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  // Nothing is translated before LANGUAGE is set ("Handbuch" is Set Variable's text); the
  // description is expanded after translation.
  EXPECT_EQ(asked, (std::vector<std::string>{"1:Handbuch", "1:Help", "3:The manual", "1:Help", "1:Help"}));
  // The later Define made a separate component "Hilfe", defined FALSE. Reading "Help" translates
  // to it, and it took Help's size of 250.
  ExpectVariables({{"STATE", "FALSE"}, {"SIZE", "250"}});
  EXPECT_EQ(seen.names, (std::vector<std::string>{"ZEPH-PREDEF-COMPONENT", "Help", "Hilfe"}));
  EXPECT_EQ(seen.descriptions, (std::vector<std::string>{"", "The manual", "Das Handbuch"}));
}

TEST_F(ComponentCommands, SavedSelectionsLoadBackIntoALaterRun) {
  ASSERT_EQ(Run({"Define Component|Core|TRUE|", "Define Component|Help|FALSE|", "Define Component|Extras|TRUE|",
                 "Set Component Visibility|Extras|FALSE", "Set Variable|FILE|C:\\cache\\sel.dat",
                 "Save Feature Selections|$FILE$"})
                .end,
            script::RunEnd::kCompleted);
  // The saved file appears under the path expanded from $FILE$.
  ASSERT_EQ(files.files.count("C:\\cache\\sel.dat"), 1u);
  const script::RunOutcome outcome =
      Run({"Define Component|Core|FALSE|", "Define Component|Help|TRUE|", "Load Feature Selections|C:\\cache\\sel.dat",
           "Get Component State|Core|CORE", "Get Component State|Help|HELP", "Inspect Components",
           "Load Feature Selections|C:\\cache\\missing.dat"});
  ASSERT_EQ(outcome.end, script::RunEnd::kCompleted) << outcome.errorText;
  ExpectVariables({{"CORE", "TRUE"}, {"HELP", "FALSE"}});
  EXPECT_EQ(seen.hidden, std::vector<std::string>{"Extras"});
  EXPECT_EQ(seen.names, (std::vector<std::string>{"ZEPH-PREDEF-COMPONENT", "Core", "Help"}));
}

TEST_F(ComponentCommands, StateFileThatCannotBeWrittenOrReadEndsTheRunNamingIt) {
  // One path cannot be written; the other exists but cannot be read.
  files.unwritable.insert("C:\\ro\\sel.dat");
  files.Add("C:\\locked.dat", "");
  files.unreadable.insert("C:\\locked.dat");
  for (const std::string& line : {std::string("Save Feature Selections|C:\\ro\\sel.dat"),
                                  std::string("Load Feature Selections|C:\\locked.dat")}) {
    const script::RunOutcome outcome = Run({line, "Set Variable|AFTER|ran"});
    EXPECT_EQ(outcome.end, script::RunEnd::kRuntimeError) << line;
    // The error text must contain the path named in the failing command.
    EXPECT_NE(outcome.errorText.find(line.substr(line.find('|') + 1)), std::string::npos) << outcome.errorText;
    // AFTER is never set, so the run stopped at the failing line.
    EXPECT_FALSE(store.Exists("AFTER"));
  }
}

}  // namespace
}  // namespace vantrel::msi
