/*
 * Gives interpreter tests a ready run: the interpreter commands are registered, the run
 * environment has a fixed set of folders, and a fake host and a variable store persist across Run
 * calls within one test. Run builds a script from test lines and runs it with these members.
 * ExpectVariables then checks the store, where a nullopt value requires the variable to be absent.
 */
#pragma once
// A fixture that runs test scripts (see test_script.h) through the interpreter with a fake host
// and its own variable store.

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
#include "vantrel/script/testing/test_script.h"
#include "vantrel/script/variable_manager.h"

namespace vantrel::script::testing {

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

  // Each call replaces the script, but the store, host, hooks and environment carry over, so a
  // second Run sees what the first left behind.
  RunOutcome Run(const std::vector<std::string>& lines) {
    script = MakeScript(lines);
    return RunScript(script, store, host, commands, environment, hooks);
  }

  void ExpectVariables(const Expected& expected) {
    for (const auto& [name, value] : expected) {
      if (value) {
        EXPECT_EQ(store.TryGet(name), value) << "variable " << name;
      } else {
        // Get is called here only for the failure message, to show what the variable holds.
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
