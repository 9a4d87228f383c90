// Crash points are what the kill-anywhere test of the real program counts and stops at.
#define VANTREL_CRASH_POINTS 1
#include "vantrel/native/crash_point.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace vantrel::native {
namespace {

// Sets a variable in the current process, replacing any value it already has. The death test calls
// it inside the child that EXPECT_EXIT runs, so the parent's environment keeps no crash target.
void SetEnv(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

TEST(CrashPointTest, TestHandlerSeesEveryPointInOrder) {
  std::vector<std::uint64_t> seen;
  crash::SetHandler([&](std::uint64_t point) { seen.push_back(point); });
  const auto start = crash::ReachedCount();
  // Each point adds one to the count before the handler sees it. With start as the count
  // beforehand, three points hand the handler start+1, start+2 and start+3.
  for (int i = 0; i < 3; ++i) VANTREL_CRASH_POINT();
  // The empty handler goes in before the check, so the lambda that refers to the local seen does
  // not outlive this test.
  crash::SetHandler({});
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{start + 1, start + 2, start + 3}));
}

#if GTEST_HAS_DEATH_TEST
TEST(CrashPointDeathTest, TheProcessEndsAtTheChosenPointAndTheCountFileSaysHowFarItGot) {
  const std::string countFile = ::testing::TempDir() + "vantrel-crash-count.txt";
  // Any file left over from an earlier run is removed first, so a stale number cannot pass the
  // check.
  std::remove(countFile.c_str());
  // The target is three points past the current count. Of the ten points in the loop, the third
  // should end the child with kCrashExitCode, so std::exit(0) is reached only if no point stops
  // the process.
  EXPECT_EXIT(
      {
        SetEnv("VANTREL_CRASH_AT", std::to_string(crash::ReachedCount() + 3));
        SetEnv("VANTREL_CRASH_COUNT", countFile);
        for (int i = 0; i < 10; ++i) VANTREL_CRASH_POINT();
        std::exit(0);
      },
      ::testing::ExitedWithCode(crash::kCrashExitCode), "");
  std::ifstream in(countFile);
  std::uint64_t written = 0;
  in >> written;
  // The child's points never change the parent's counter. The parent's ReachedCount() is still the
  // child's starting value, so the file should hold that value plus 3.
  EXPECT_EQ(written, crash::ReachedCount() + 3);
  std::remove(countFile.c_str());
}
#endif

}  // namespace
}  // namespace vantrel::native
