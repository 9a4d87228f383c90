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

}  // namespace
}  // namespace vantrel::e2e
