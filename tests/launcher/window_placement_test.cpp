#include <gtest/gtest.h>

#include "vantrel/launcher/window_placement.h"

namespace vantrel::launcher {
namespace {

struct Case {
  const char* name;
  WindowSize screen;
  std::optional<WindowSize> splash;
  WindowSize init;
  std::optional<WindowRect> expectedSplash;
  WindowRect expectedInit;
};

const Case kCases[] = {
    // Splash 400x300 on 1024x768: at (312,234); init at 312+200+50, 234+300+25.
    {"below and right of the splash centre", {1024, 768}, WindowSize{400, 300}, {300, 100}, WindowRect{312, 234, 400, 300},
     {562, 559, 300, 100}},
    // Odd sizes: every halving is an integer division.
    {"odd sizes divide down", {1023, 767}, WindowSize{401, 301}, {301, 101}, WindowRect{311, 233, 401, 301},
     {561, 559, 301, 101}},
    // A tall splash would push the window off the bottom: top = 768 - 100 - 45.
    {"pulled up from the bottom", {1024, 768}, WindowSize{400, 600}, {300, 100}, WindowRect{312, 84, 400, 600},
     {562, 623, 300, 100}},
    // A wide splash would push it off the right: left = 1024 - 500 - 25.
    {"pulled in from the right", {1024, 768}, WindowSize{900, 200}, {500, 100}, WindowRect{62, 284, 900, 200},
     {499, 509, 500, 100}},
    // Landing exactly on both limits (1024-437-25 = 562, 768-150-45 = 573) changes nothing.
    {"limits are inclusive", {1024, 768}, WindowSize{400, 328}, {437, 150}, WindowRect{312, 220, 400, 328},
     {562, 573, 437, 150}},
    {"without a splash the window is centred", {1024, 768}, std::nullopt, {300, 101}, std::nullopt, {362, 333, 300, 101}},
    // A splash larger than the screen: the centring goes negative, as on Windows.
    {"splash larger than the screen", {800, 600}, WindowSize{1000, 700}, {300, 100}, WindowRect{-100, -50, 1000, 700},
     {450, 455, 300, 100}},
};

class Placement : public ::testing::TestWithParam<Case> {};

TEST_P(Placement, FollowsTheRules) {
  const Case& c = GetParam();
  const StartupWindowPlacement p = PlaceStartupWindows(c.screen, c.splash, c.init);
  EXPECT_EQ(p.splash, c.expectedSplash);
  EXPECT_EQ(p.initialisation, c.expectedInit);
}

INSTANTIATE_TEST_SUITE_P(Cases, Placement, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

}  // namespace
}  // namespace vantrel::launcher
