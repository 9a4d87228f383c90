/*
 * Checks that MakeRunEnvironment merges the launcher's paths, the support folder and a parsed
 * command line into one script::RunEnvironment. The test also checks the derived data folder and
 * MSI path, the lower-cased switch values, the silent flag and the ordered overrides.
 */
#include <gtest/gtest.h>

#include "vantrel/launcher/engine_hooks.h"

namespace vantrel::launcher {
namespace {

TEST(EngineHooks, RunEnvironmentCarriesPathsSwitchesAndOverridesInOrder) {
  // The quoted program holds a blank, and the arguments cover every switch kind plus a repeated,
  // differently cased TARGETDIR.
  const CommandLine line = ParseCommandLine(
      "\"C:\\Down loads\\setup.exe\" /qn TARGETDIR=D:\\App /L=C:\\Log.TXT /g=\\\\Gpo /m=C:\\Wrap.exe -p=E:\\Alt "
      "a=b=c targetdir=second");
  LauncherPaths paths;
  paths.exePath = "C:\\Down loads\\setup.exe";
  paths.exeFileName = "setup.exe";
  paths.launcherFolder = "C:\\Down loads\\";
  paths.baseName = "setup";
  paths.tempFolder = "C:\\T\\";

  // The second argument becomes supportFolder and is the folder the MSI path is built in.
  const script::RunEnvironment environment = MakeRunEnvironment(paths, "C:\\T\\oru1\\", line);
  EXPECT_EQ(environment.launcherFile, "C:\\Down loads\\setup.exe");
  EXPECT_EQ(environment.launcherFolder, "C:\\Down loads\\");
  EXPECT_EQ(environment.baseName, "setup");
  EXPECT_EQ(environment.tempFolder, "C:\\T\\");
  EXPECT_EQ(environment.supportFolder, "C:\\T\\oru1\\");
  // Derived as launcherFolder + "data\\", so the folder needs its trailing backslash.
  EXPECT_EQ(environment.dataFolder, "C:\\Down loads\\data\\");
  // Built as supportFolder + baseName + ".msi", so "C:\\T\\oru1\\" + "setup" + ".msi".
  EXPECT_EQ(environment.msiFile, "C:\\T\\oru1\\setup.msi");
  EXPECT_EQ(environment.commandTail,
            "/qn TARGETDIR=D:\\App /L=C:\\Log.TXT /g=\\\\Gpo /m=C:\\Wrap.exe -p=E:\\Alt a=b=c targetdir=second");
  EXPECT_EQ(environment.logFile, "c:\\log.txt");
  EXPECT_EQ(environment.groupPolicyPath, "\\\\gpo");
  EXPECT_EQ(environment.wrapperPath, "c:\\wrap.exe");
  EXPECT_EQ(environment.alternativeDataFolder, "e:\\alt");
  EXPECT_TRUE(environment.silent);
  // The case of the override values is kept, and the second TARGETDIR follows A rather than
  // replacing the first.
  EXPECT_EQ(environment.overrides, (std::vector<script::CommandLineOverride>{
                                       {"TARGETDIR", "D:\\App"}, {"A", "b=c"}, {"TARGETDIR", "second"}}));
}

}  // namespace
}  // namespace vantrel::launcher
