// The builder's table of translatable texts against the engine: each listed command runs in a
// script with a language active and every parameter a distinct text, and the texts the command asks
// to translate must be exactly the table's parameters at the table's positions.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fake_text_system.h"
#include "vantrel/dialogs/dialog_commands.h"
#include "vantrel/msi/component_commands.h"
#include "vantrel/native/native_commands.h"
#include "vantrel/native/testing/fake_machine.h"
#include "vantrel/script/commands/text_commands.h"
#include "vantrel/script/mscriptexec.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/testing/test_script.h"
#include "vantrel/script/translatable_texts.h"

namespace vantrel::script {
namespace {

using Commands = std::vector<std::vector<std::string>>;

// The command under test with the commands it needs around it. Parameters left out of the command
// are "P<k>"; the ones written here must hold a valid value (a comparison code, a box style).
struct Scenario {
  Commands before;
  std::map<std::size_t, std::string> fixed;
  Commands after;
};

const std::map<std::string_view, Scenario>& Scenarios() {
  // Each condition compares the variable P1 ("x") with the text "P3": false, so no loop runs twice.
  const std::vector<std::string> setP1{"Set Variable", "P1", "x"};
  static const std::map<std::string_view, Scenario> kScenarios{
      {"If", {{setP1}, {{2, "0"}, {4, ""}}, {{"End"}}}},
      {"Else If", {{setP1, {"If", "P1", "0", "y", ""}}, {{2, "0"}, {4, ""}}, {{"End"}}}},
      {"While", {{setP1}, {{2, "0"}, {4, ""}}, {{"Wend"}}}},
      {"Until", {{setP1, {"Repeat"}}, {{2, "0"}, {4, "TRUE"}}, {}}},
      {"MessageBox", {{}, {{3, "0"}, {4, "1"}, {5, ""}}, {}}},
      {"MessageBalloon", {{}, {{3, "1"}, {4, "5"}}, {}}},
      {"Define Component", {{}, {{2, "TRUE"}}, {}}},
      {"Set Component State", {{}, {{2, "TRUE"}}, {}}},
      {"Set Component Space", {{}, {{2, "100"}}, {}}},
      {"Set Component Choice", {{}, {{2, "FALSE"}}, {}}},
      {"Set Component Visibility", {{}, {{2, "FALSE"}}, {}}},
  };
  return kScenarios;
}

constexpr std::size_t kParameters = 15;

class TranslatableTextsTest : public ::testing::Test {
 protected:
  TranslatableTextsTest() {
    RegisterInterpreterCommands(commands_);
    RegisterTextCommands(commands_, std::make_shared<testing::FakeTextSystem>());
    dialogs::DialogServices dialogServices;
    dialogServices.messageBox = [](std::intptr_t, std::string_view, std::string_view, unsigned) { return 1; };
    dialogs::RegisterDialogCommands(commands_, std::move(dialogServices));
    native::NativeServices nativeServices;
    auto machine = std::make_shared<native::testing::FakeMachine>();
    nativeServices.makeMachine = [machine] { return machine; };
    native::RegisterNativeCommands(commands_, nativeServices);
    msi::ComponentFiles files;
    files.fileExists = [](const std::string&) { return false; };
    files.readFile = [](const std::string&) { return std::optional<std::string>(); };
    files.replaceFile = [](const std::string&, const std::string&) {};
    files.listFiles = [](const std::string&) { return std::vector<std::string>(); };
    msi::RegisterComponentCommands(commands_, std::move(files));
    msi::AddComponentHooks(hooks_);
  }

  // Position -> the texts the command under test asked to translate as that position.
  std::map<std::size_t, std::set<std::string>> Run(const std::string& name, const std::vector<std::string>& command) {
    Commands script{{"Set Variable", "NATIVE_ENGINE", "TRUE"},
                    {"Set Variable", "DELAYUNTIL_APPLYCHANGES", "TRUE"},
                    {"Set Variable", "LANGUAGE", "French"}};
    const Scenario* scenario = Scenarios().contains(name) ? &Scenarios().at(name) : nullptr;
    if (scenario != nullptr) script.insert(script.end(), scenario->before.begin(), scenario->before.end());
    const std::size_t index = script.size();
    script.push_back(command);
    if (scenario != nullptr) script.insert(script.end(), scenario->after.begin(), scenario->after.end());
    CompiledScript compiled = testing::MakeScript(script);
    compiled.commandHeaders = {"0A1B2C3D", std::to_string(index)};  // the native file group of the command
    const std::string key = name == kLocalizationVariableCommand
                                ? std::string(kLocalizationKeyPrefix) + command[1] + std::string(kLocalizationKeySuffix)
                                : std::string(compiled.CommandId(index));

    std::map<std::size_t, std::set<std::string>> asked;
    RunHooks hooks = hooks_;
    hooks.translateCommandText = [&](std::string_view text, std::string_view id, std::size_t position) {
      if (id == key) asked[position].insert(std::string(text));
      return std::string(text);
    };
    TVariableManager store;
    testing::FakeRunHost host;
    RunEnvironment environment;
    environment.supportFolder = "C:\\temp\\oru1\\";
    const RunOutcome outcome = RunScript(compiled, store, host, commands_, environment, hooks);
    EXPECT_EQ(outcome.end, RunEnd::kCompleted) << outcome.errorText;
    return asked;
  }

  CommandTable commands_;
  RunHooks hooks_;
};

TEST_F(TranslatableTextsTest, EveryListedCommandTranslatesExactlyItsListedParameters) {
  for (const TranslatableCommand& listed : TranslatableCommands()) {
    SCOPED_TRACE(std::string(listed.name));
    const std::string name(listed.name);
    std::vector<std::string> command{name};
    for (std::size_t k = 1; k <= kParameters; ++k) command.push_back("P" + std::to_string(k));
    if (Scenarios().contains(name)) {
      for (const auto& [k, value] : Scenarios().at(name).fixed) command[k] = value;
    }

    std::map<std::size_t, std::set<std::string>> expected;
    for (const TranslatableText& text : listed.texts) expected[text.position] = {command[text.parameter]};
    EXPECT_EQ(Run(name, command), expected);
  }
}

TEST(TranslatableTexts, LookUpByExactNameAndPosition) {
  EXPECT_EQ(TranslatableParameter("Set Variable", 1), 2u);
  EXPECT_EQ(TranslatableParameter("If", 2), std::nullopt);
  EXPECT_EQ(TranslatableParameter("set variable", 1), std::nullopt);
  EXPECT_EQ(TranslatableParameter("Comment", 1), std::nullopt);
}

}  // namespace
}  // namespace vantrel::script
