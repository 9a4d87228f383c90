#include "vantrel/dialogs/dialog_text.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace vantrel::dialogs {
namespace {

TEST(CollapseBackslashes, PairsBecomeOneAndALeadingPairSurvives) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {R"(C:\Program Files\App)", R"(C:\Program Files\App)"},
      {R"(C:\\Program Files\\App\\)", R"(C:\Program Files\App\)"},
      {R"(\\server\share)", R"(\\server\share)"},
      {R"(\\server\\share\\dir)", R"(\\server\share\dir)"},
      // Pairs are taken left to right: three become two, four become two.
      {R"(a\\\b)", R"(a\\b)"},
      {R"(a\\\\b)", R"(a\\b)"},
      {R"(\)", R"(\)"},
      {R"(\\)", R"(\\)"},
  };
  for (const Case& c : cases) EXPECT_EQ(CollapseBackslashes(c.input), c.expected) << c.input;
}

TEST(NearestExistingFolder, ClimbsToTheDeepestExistingAncestor) {
  const std::set<std::string> existing{R"(C:\)", R"(C:\Program Files\)", R"(D:\Data)"};
  const auto exists = [&](const std::string& path) { return existing.contains(path); };
  struct Case {
    std::string targetDir;
    std::string expected;
  };
  const Case cases[] = {
      {R"(C:\Program Files\Vendor\App\Bin)", R"(C:\Program Files\)"},
      {R"(C:\Program Files\Vendor\App\Bin\)", R"(C:\Program Files\)"},
      {R"(C:\\Program Files\\Vendor\\App)", R"(C:\Program Files\)"},
      // An existing folder is taken as written.
      {R"(D:\Data)", R"(D:\Data)"},
      {R"(C:\Other)", R"(C:\)"},
      // A drive that does not exist ends the climb at its root.
      {R"(Q:\a\b)", R"(Q:\)"},
      // Nothing to start from, or nothing above a bare name: no folder, never the current drive's root.
      {"", ""},
      {"Relative", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestExistingFolder(c.targetDir, exists), c.expected) << c.targetDir;
}

TEST(NearestExistingFolder, UncPathsClimbToTheShareOrGiveNothing) {
  const auto shareOnly = [](const std::string& path) { return path == R"(\\server\share\)"; };
  EXPECT_EQ(NearestExistingFolder(R"(\\server\\share\\dir\sub)", shareOnly), R"(\\server\share\)");
  // An unreachable server leaves no folder rather than the root of the current drive.
  const auto nothing = [](const std::string&) { return false; };
  EXPECT_EQ(NearestExistingFolder(R"(\\server\share\dir\sub)", nothing), "");
}

TEST(FormatSize, UnitsAndDigitGroups) {
  struct Case {
    std::int64_t bytes;
    std::string expected;
  };
  const Case cases[] = {
      {0, "0 bytes"},
      {999, "999 bytes"},
      {1000, "1,000 bytes"},
      {1048575, "1,048,575 bytes"},
      {1048576, "1,024 KB"},
      {1073741823, "1,048,575 KB"},
      {1073741824, "1,024 MB"},
      {std::int64_t{5} * 1024 * 1024 * 1024 * 1024, "5,242,880 MB"},
      {-1, "-1 bytes"},
      {-2000000000, "-2,000,000,000 bytes"},
      {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808 bytes"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSize(c.bytes), c.expected) << c.bytes;
}

TEST(FormatSize, UsesTheGivenUnitTexts) {
  EXPECT_EQ(FormatSize(12, "Bytes", "Ko", "Mo"), "12 Bytes");
  EXPECT_EQ(FormatSize(2 * 1048576, "Bytes", "Ko", "Mo"), "2,048 Ko");
  EXPECT_EQ(FormatSize(std::int64_t{3} * 1073741824, "Bytes", "Ko", "Mo"), "3,072 Mo");
}

TEST(CharsetOverrideCode, NamesIgnoringCaseAfterCollapsing) {
  struct Case {
    std::string value;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"RUSSIAN_CHARSET", 204},
      {"russian_charset", 204},
      {"ANSI_CHARSET", 0},
      {"DEFAULT_CHARSET", 1},
      {"MAC_CHARSET", 77},
      {"ChineseBig5_Charset", 136},
      {"EASTEUROPE_CHARSET", 238},
      {"OEM_CHARSET", 255},
      // Collapsing changes nothing a name can contain, so these stay unknown.
      {R"(OEM\\_CHARSET)", std::nullopt},
      {"RUSSIAN", std::nullopt},
      {"", std::nullopt},
      {" RUSSIAN_CHARSET", std::nullopt},
      {"204", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CharsetOverrideCode(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace vantrel::dialogs
