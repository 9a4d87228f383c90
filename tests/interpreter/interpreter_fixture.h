#pragma once
// Scripts for interpreter tests, written one command per line:
//
//   "Set Variable|X|1"      command name, then its parameters, separated by "|"
//   "#End"                  a leading "#" disables the command
//
// and a fixture that runs them with a fake host and its own variable store.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vantrel/script/command_context.h"
#include "vantrel/script/compiled_script.h"
#include "vantrel/script/mscriptexec.h"
#include "vantrel/script/testing/fake_run_host.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script::testing {

inline std::vector<std::string> SplitBar(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find('|', start);
    parts.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

inline CompiledScript MakeScript(const std::vector<std::string>& lines) {
  CompiledScript script;
  std::vector<std::string> parameters;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    const bool disabled = !line.empty() && line.front() == '#';
    if (disabled) line.erase(0, 1);
    std::vector<std::string> parts = SplitBar(line);
    char id[48];
    std::snprintf(id, sizeof id, "{%08zX-1111-2222-3333-444444444444}", i);
    script.commandNames.push_back(parts.front());
    script.commandIds.push_back(id);
    script.disableFlags.push_back(disabled ? "C" : "");
    script.pluginFolders.push_back("");
    script.sourceMap.push_back("C:\\work\\product\\setup.vsc*" + std::to_string(i + 10));
    parameters.push_back(id);
    parameters.insert(parameters.end(), parts.begin() + 1, parts.end());
  }
  script.parameters = ParameterList(std::move(parameters));
  script.parameters.SetRecordIdentifiers(script.commandIds);
  script.title = "Test Product";
  script.company = "Test Company";
  script.version = "1.2.3";
  script.productCode = "{AAAAAAAA-0000-0000-0000-000000000001}";
  script.revisionCode = "{BBBBBBBB-0000-0000-0000-000000000002}";
  script.buildKind = "0";
  return script;
}

// Expected variables: a value, or nullopt for "must not exist".
using Expected = std::map<std::string, std::optional<std::string>>;

class InterpreterFixture : public ::testing::Test {
 protected:
  InterpreterFixture() {
    RegisterInterpreterCommands(commands);
    environment.launcherFile = "C:\\media\\setup.exe";
    environment.launcherFolder = "C:\\media\\";
    environment.baseName = "setup";
    environment.tempFolder = "C:\\temp\\";
    environment.supportFolder = "C:\\temp\\oru1\\";
    environment.dataFolder = "C:\\media\\data\\";
    environment.msiFile = "C:\\temp\\oru1\\setup.msi";
    host.AddFolder("C:\\media\\");
  }

  RunOutcome Run(const std::vector<std::string>& lines) {
    script = MakeScript(lines);
    return RunScript(script, store, host, commands, environment, hooks);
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

  CompiledScript script;
  TVariableManager store;
  FakeRunHost host;
  CommandTable commands;
  RunEnvironment environment;
  RunHooks hooks;
};

}  // namespace vantrel::script::testing
