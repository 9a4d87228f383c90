#include <gtest/gtest.h>

#include "vantrel/launcher/engine_hooks.h"

namespace vantrel::launcher {
namespace {

TEST(EngineHooks, RunEnvironmentCarriesPathsSwitchesAndOverridesInOrder) {
  const CommandLine line = ParseCommandLine(
      "\"C:\\Down loads\\setup.exe\" /qn TARGETDIR=D:\\App /L=C:\\Log.TXT /g=\\\\Gpo /m=C:\\Wrap.exe -p=E:\\Alt "
      "a=b=c targetdir=second");
  ScriptRunInputs inputs;
  inputs.commandLine = &line;
  inputs.msiFile = "C:\\T\\oru1\\setup.msi";
  inputs.exePath = "C:\\Down loads\\setup.exe";
  inputs.launcherFolder = "C:\\Down loads\\";
  inputs.baseName = "setup";
  inputs.tempFolder = "C:\\T\\";
  inputs.supportFolder = "C:\\T\\oru1\\";
  inputs.dataFolder = "C:\\Down loads\\data\\";

  const script::RunEnvironment environment = ToRunEnvironment(inputs);
  EXPECT_EQ(environment.launcherFile, inputs.exePath);
  EXPECT_EQ(environment.launcherFolder, inputs.launcherFolder);
  EXPECT_EQ(environment.baseName, "setup");
  EXPECT_EQ(environment.tempFolder, inputs.tempFolder);
  EXPECT_EQ(environment.supportFolder, inputs.supportFolder);
  EXPECT_EQ(environment.dataFolder, inputs.dataFolder);
  EXPECT_EQ(environment.msiFile, inputs.msiFile);
  EXPECT_EQ(environment.commandTail,
            "/qn TARGETDIR=D:\\App /L=C:\\Log.TXT /g=\\\\Gpo /m=C:\\Wrap.exe -p=E:\\Alt a=b=c targetdir=second");
  EXPECT_EQ(environment.logFile, "c:\\log.txt");
  EXPECT_EQ(environment.groupPolicyPath, "\\\\gpo");
  EXPECT_EQ(environment.wrapperPath, "c:\\wrap.exe");
  EXPECT_EQ(environment.alternativeDataFolder, "e:\\alt");
  EXPECT_TRUE(environment.silent);
  EXPECT_EQ(environment.overrides,
            (std::vector<std::string>{"TARGETDIR", "D:\\App", "A", "b=c", "TARGETDIR", "second"}));
}

}  // namespace
}  // namespace vantrel::launcher
