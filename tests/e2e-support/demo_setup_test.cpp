#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vantrel/e2e/e2e.h"

namespace vantrel::e2e {
namespace {

// The demo project with the real launcher and archive library: the script's loop and condition
// decide the exit code.
TEST(DemoSetup, RunsWithTheLauncher) {
  ScratchFolder scratch("demo");
  const fs::path setup = BuildSetupFolder(fs::path(VANTREL_EXAMPLES_DIR) / "demo", scratch / "setup");
  const RunResult run = RunProgram(setup, {"/s", "/l=" + (scratch / "demo.log").string()});
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0u);
  const auto log = ReadDiagnosticLog(scratch / "demo.log");
  ASSERT_TRUE(log);
  EXPECT_THAT(*log, ::testing::Contains("    </CompileScript>"));
  EXPECT_EQ(log->back(), "</Vantrel>");
}

// A silent run installs every feature in the language it runs in. The script names each feature
// in several commands, each translated by its own id: a translation that names a feature
// differently from the others loses that feature's files. The shortcut's name shows which
// language the commands spoke.
TEST(DemoSetup, InstallsEveryFeatureInEachLanguage) {
  struct Case {
    const char* language;  // LANGUAGE on the command line; nullptr: the language the setup picks
    const char* shortcut;
  };
  const Case cases[] = {
      // The test's locale is neither German nor French: the setup takes its default language.
      {nullptr, "Vantrel Demo Infodatei.lnk"},
      {"French", "Lisez-moi de Vantrel Demo.lnk"},
      {"", "Vantrel Demo Readme.lnk"},  // no language: the script's own texts
  };
  ScratchFolder scratch("demo-languages");
  const fs::path setup = BuildSetupFolder(fs::path(VANTREL_EXAMPLES_DIR) / "demo", scratch / "setup");
  RunOptions options;
  options.timeLimit = std::chrono::seconds(120);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language == nullptr ? "(preselected)" : c.language);
    const fs::path target = scratch / ("product" + std::to_string(++n));
    std::vector<std::string> arguments{"/s", "TARGETDIR=" + target.string()};
    if (c.language != nullptr) arguments.push_back(std::string("LANGUAGE=") + c.language);
    const RunResult run = RunProgram(setup, arguments, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0u);
    for (const char* file : {"readme.txt", "license.txt", "docs\\guide.txt", "examples\\example.txt", c.shortcut}) {
      EXPECT_TRUE(fs::exists(target / file)) << file;
    }
  }
}

}  // namespace
}  // namespace vantrel::e2e
