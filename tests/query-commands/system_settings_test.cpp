// "Get System Settings" computed from facts: every number answers, thresholds hold at their edges,
// and the combined settings combine the right facts.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fake_query_system.h"
#include "vantrel/script/commands/query_system_settings.h"

namespace vantrel::script {
namespace {

using testing::FakeFacts;

std::string Setting(int number, const FakeFacts& facts, std::string_view host = "localhost") {
  FakeFacts copy = facts;
  const auto result = EvaluateSystemSetting(number, copy, host);
  return result ? *result : "<none>";
}

TEST(SystemSettings, EveryNumberFromZeroToNinetyAnswersAndNoOther) {
  FakeFacts facts;
  // Exactly the numbers 0 to 90 have an answer, so -1 and 91 give none.
  for (int n = 0; n <= 90; ++n) EXPECT_TRUE(EvaluateSystemSetting(n, facts, "localhost").has_value()) << n;
  EXPECT_FALSE(EvaluateSystemSetting(-1, facts, "localhost").has_value());
  EXPECT_FALSE(EvaluateSystemSetting(91, facts, "localhost").has_value());
}

TEST(SystemSettings, MemoryThresholdsAreTwoMegabytesBelowTheNominalSize) {
  FakeFacts facts;
  const std::uint64_t mb = std::uint64_t{1} << 20;
  // Setting n (1 to 7) asks for (32 << (n-1)) - 2 megabytes.
  for (int n = 1; n <= 7; ++n) {
    // n = 1 needs 30 MB and n = 7 needs (32 << 6) - 2 = 2046 MB; one byte less gives FALSE.
    const std::uint64_t least = ((std::uint64_t{32} << (n - 1)) - 2) * mb;
    facts.memory = least;
    EXPECT_EQ(Setting(n, facts), "TRUE") << n;
    facts.memory = least - 1;
    EXPECT_EQ(Setting(n, facts), "FALSE") << n;
  }
  // 2047.5 MB rounds up to 2048, and one byte less rounds down to 2047.
  facts.memory = 2047 * mb + mb / 2;  // rounds up
  EXPECT_EQ(Setting(84, facts), "2048");
  facts.memory = 2047 * mb + mb / 2 - 1;
  EXPECT_EQ(Setting(84, facts), "2047");
}

TEST(SystemSettings, ScreenSizesCountInEitherOrientation) {
  FakeFacts facts;
  // Screen fields are width, height, colour bits and dots per inch, as settings 82, 83 and 64 show
  // below.
  facts.screen = {600, 800, 16, 120};
  EXPECT_EQ(Setting(8, facts), "TRUE");   // 800 x 600 turned
  EXPECT_EQ(Setting(9, facts), "FALSE");
  // 1024 by 767 is one line short of 1024 by 768.
  facts.screen = {1024, 767, 16, 120};
  EXPECT_EQ(Setting(9, facts), "FALSE");
  facts.screen = {1920, 1440, 24, 120};
  for (int n = 8; n <= 12; ++n) EXPECT_EQ(Setting(n, facts), "TRUE") << n;
  EXPECT_EQ(Setting(82, facts), "1920");
  EXPECT_EQ(Setting(83, facts), "1440");
  EXPECT_EQ(Setting(64, facts), "120");
  EXPECT_EQ(Setting(13, facts), "TRUE");
  EXPECT_EQ(Setting(15, facts), "TRUE");
  EXPECT_EQ(Setting(16, facts), "FALSE");  // 24 bits is not 32
  // Dots per inch are passed through as they are, even when negative.
  facts.screen.dotsPerInch = -1;
  EXPECT_EQ(Setting(64, facts), "-1");
}

TEST(SystemSettings, OperatingSystemVersionsAndServicePacks) {
  FakeFacts facts;
  // Version fields: platform, major, minor, build, service pack text, service pack number and
  // workstation flag.
  facts.version = {OsPlatform::WindowsNt, 5, 1, 2600, "Service Pack 3", 3, true};
  const char* expected19to26[] = {"TRUE", "TRUE", "TRUE", "TRUE", "TRUE", "TRUE", "TRUE", "FALSE"};
  // For 5.1 with service pack 3, settings 19 to 25 are TRUE and setting 26 is FALSE.
  for (int n = 19; n <= 26; ++n) EXPECT_EQ(Setting(n, facts), expected19to26[n - 19]) << n;
  // Settings 27 to 29 are TRUE and 30 to 32 are FALSE.
  for (int n = 27; n <= 32; ++n) EXPECT_EQ(Setting(n, facts), n <= 29 ? "TRUE" : "FALSE") << n;
  EXPECT_EQ(Setting(17, facts), "FALSE");
  EXPECT_EQ(Setting(18, facts), "TRUE");
  EXPECT_EQ(Setting(69, facts), "FALSE");

  facts.version = {OsPlatform::Windows9x, 4, 10, 1998, "", 0, true};
  EXPECT_EQ(Setting(20, facts), "TRUE");   // (4, 10)
  EXPECT_EQ(Setting(21, facts), "FALSE");  // (4, 11): first edition of 98
  EXPECT_EQ(Setting(17, facts), "TRUE");
  EXPECT_EQ(Setting(18, facts), "FALSE");
  EXPECT_EQ(Setting(62, facts), "");       // no domain on the 9x platform
  // With administrator set to false, setting 0 is still TRUE on 9x but FALSE on NT 10.0 below.
  facts.administrator = false;
  EXPECT_EQ(Setting(0, facts), "TRUE");    // everyone is on the 9x platform

  facts.version = {OsPlatform::WindowsNt, 10, 0, 19045, "", 0, true};
  for (int n : {69, 79, 87}) EXPECT_EQ(Setting(n, facts), "TRUE") << n;
  EXPECT_EQ(Setting(0, facts), "FALSE");
  EXPECT_EQ(Setting(62, facts), "DOMAIN");
}

TEST(SystemSettings, ServerSettingsNeedAServer) {
  struct Case {
    std::uint32_t major, minor;
    const char* servicePack;
    bool workstation;
    const char* s68;
    const char* s76;
    const char* s81;
    const char* s88;
  };
  // Each row gives the version, service pack text and workstation flag, then the expected answers
  // for settings 68, 76, 81 and 88.
  const Case cases[] = {
      {6, 0, "", false, "TRUE", "FALSE", "FALSE", "FALSE"},  // 6.0 server needs service pack 1
      {6, 0, "Service Pack 1", false, "TRUE", "TRUE", "FALSE", "FALSE"},
      {6, 0, "Service Pack 2", true, "FALSE", "FALSE", "FALSE", "FALSE"},
      {6, 1, "", false, "TRUE", "TRUE", "TRUE", "FALSE"},
      {6, 2, "", false, "TRUE", "TRUE", "TRUE", "TRUE"},
      {10, 0, "", false, "TRUE", "TRUE", "TRUE", "TRUE"},
      {5, 2, "Service Pack 2", false, "TRUE", "FALSE", "FALSE", "FALSE"},
  };
  for (const auto& c : cases) {
    FakeFacts facts;
    // The service pack number is 0 in every row, so the first two rows differ in setting 76 only
    // through the text "Service Pack 1".
    facts.version = {OsPlatform::WindowsNt, c.major, c.minor, 1, c.servicePack, 0, c.workstation};
    // Labels any failure with the version and service pack.
    const std::string at = std::to_string(c.major) + "." + std::to_string(c.minor) + " " + c.servicePack;
    EXPECT_EQ(Setting(68, facts), c.s68) << at;
    EXPECT_EQ(Setting(76, facts), c.s76) << at;
    EXPECT_EQ(Setting(81, facts), c.s81) << at;
    EXPECT_EQ(Setting(88, facts), c.s88) << at;
  }
}

TEST(SystemSettings, ShellBrowserVersionTable) {
  FakeFacts facts;
  // 6.0.2800.1106 meets every threshold from 37 to 52.
  facts.shellBrowser = FourPartVersion{{6, 0, 2800, 1106}};
  for (int n = 37; n <= 52; ++n) EXPECT_EQ(Setting(n, facts), "TRUE") << n;
  // One less in the last part fails setting 37 but still passes setting 38.
  facts.shellBrowser = FourPartVersion{{6, 0, 2800, 1105}};
  EXPECT_EQ(Setting(37, facts), "FALSE");
  EXPECT_EQ(Setting(38, facts), "TRUE");  // 6.0.2600.0
  facts.shellBrowser = FourPartVersion{{4, 70, 1155, 0}};
  EXPECT_EQ(Setting(51, facts), "FALSE");
  EXPECT_EQ(Setting(52, facts), "TRUE");
  facts.shellBrowser = FourPartVersion{{5, 0, 3314, 2100}};
  EXPECT_EQ(Setting(42, facts), "FALSE");  // 5.0.3502.5400
  EXPECT_EQ(Setting(43, facts), "TRUE");
  // Without a version, all sixteen settings are FALSE.
  facts.shellBrowser.reset();
  for (int n = 37; n <= 52; ++n) EXPECT_EQ(Setting(n, facts), "FALSE") << n;
}

TEST(SystemSettings, WebServerVersions) {
  FakeFacts facts;
  // The default facts have no web server, so every one of these is FALSE.
  for (int n : {53, 54, 55, 56, 57, 58, 73, 80, 89}) EXPECT_EQ(Setting(n, facts), "FALSE") << n;
  facts.webServer = VersionPair{7, 5};
  for (int n : {53, 54, 55, 56, 57, 58, 73, 80}) EXPECT_EQ(Setting(n, facts), "TRUE") << n;
  EXPECT_EQ(Setting(89, facts), "FALSE");
  facts.webServer = VersionPair{5, 0};
  EXPECT_EQ(Setting(53, facts), "FALSE");
  EXPECT_EQ(Setting(54, facts), "FALSE");  // 5.1
  EXPECT_EQ(Setting(55, facts), "TRUE");
  facts.webServer = VersionPair{7, 0};
  EXPECT_EQ(Setting(80, facts), "FALSE");
  // Setting 59 is "IUSR_" followed by the host name passed in.
  EXPECT_EQ(Setting(59, facts, "web01"), "IUSR_web01");
}

TEST(SystemSettings, InternetExplorerVersionText) {
  FakeFacts facts;
  // The version comes as text and is parsed; 9.10 passes all four settings, including 86, which
  // 9.0 fails.
  facts.internetExplorer = "9.10.8102.0";
  for (int n : {72, 78, 85, 86}) EXPECT_EQ(Setting(n, facts), "TRUE") << n;
  facts.internetExplorer = "9.0.8112.16421";
  EXPECT_EQ(Setting(85, facts), "TRUE");
  EXPECT_EQ(Setting(86, facts), "FALSE");
  facts.internetExplorer = "8.0.6001.18702";
  EXPECT_EQ(Setting(78, facts), "TRUE");
  EXPECT_EQ(Setting(85, facts), "FALSE");
  facts.internetExplorer = "9.11.19041.0";  // what later systems leave in "Version"
  EXPECT_EQ(Setting(86, facts), "TRUE");
  facts.internetExplorer = "unknown";
  // Text that does not parse and an absent version both give FALSE.
  EXPECT_EQ(Setting(72, facts), "FALSE");
  facts.internetExplorer.reset();
  EXPECT_EQ(Setting(72, facts), "FALSE");
}

TEST(SystemSettings, VirtualMachineCombinations) {
  struct Case {
    bool vmware;
    bool virtualPc;
    const char* board;
    const char* s74;
    const char* s90;
  };
  // Setting 74 is TRUE only with neither flag and no virtual-machine board name. Setting 90 is
  // TRUE only when the board names the virtual machine, matched ignoring case, while the virtualPc
  // flag is clear.
  const Case cases[] = {
      {false, false, "ASUSTeK Computer Inc. P8Z77-V", "TRUE", "FALSE"},
      {true, false, "Intel Corporation 440BX Desktop Reference Platform", "FALSE", "FALSE"},
      {false, true, "Microsoft Corporation Virtual Machine", "FALSE", "FALSE"},
      {false, false, "MICROSOFT Corporation Virtual Machine", "FALSE", "TRUE"},  // ignoring case
      {false, false, "", "TRUE", "FALSE"},
  };
  for (const auto& c : cases) {
    FakeFacts facts;
    facts.vmware = c.vmware;
    facts.virtualPc = c.virtualPc;
    facts.baseBoard = c.board;
    EXPECT_EQ(Setting(74, facts), c.s74) << c.board;
    EXPECT_EQ(Setting(90, facts), c.s90) << c.board;
    // Settings 70 and 71 echo the two flags directly.
    EXPECT_EQ(Setting(70, facts), c.vmware ? "TRUE" : "FALSE");
    EXPECT_EQ(Setting(71, facts), c.virtualPc ? "TRUE" : "FALSE");
  }
}

TEST(SystemSettings, ValuesPassedThrough) {
  FakeFacts facts;
  // These come straight from the FakeFacts defaults.
  EXPECT_EQ(Setting(33, facts), "1033");
  EXPECT_EQ(Setting(34, facts), "English (United States)");
  EXPECT_EQ(Setting(35, facts), "Owner");
  EXPECT_EQ(Setting(36, facts), "Organization");
  EXPECT_EQ(Setting(60, facts), "user");
  EXPECT_EQ(Setting(61, facts), "COMPUTER");
  EXPECT_EQ(Setting(63, facts), "ADMIN");
  EXPECT_EQ(Setting(65, facts), "TRUE");
  EXPECT_EQ(Setting(66, facts), "FALSE");
  EXPECT_EQ(Setting(67, facts), "FALSE");
  EXPECT_EQ(Setting(77, facts), "TRUE");
  const std::pair<ProcessorArchitecture, const char*> architectures[] = {
      {ProcessorArchitecture::X86, "X86"},
      {ProcessorArchitecture::Ia64, "IA64"},
      {ProcessorArchitecture::Amd64, "AMD64"},
      {ProcessorArchitecture::Unknown, "UNKNOWN"}};
  // Each architecture maps to its upper-case name in setting 75.
  for (const auto& [architecture, text] : architectures) {
    facts.architecture = architecture;
    EXPECT_EQ(Setting(75, facts), text);
  }
  // Without a UI language, both its number (33) and its name (34) are empty.
  facts.uiLanguage.reset();
  EXPECT_EQ(Setting(33, facts), "");
  EXPECT_EQ(Setting(34, facts), "");
}

}  // namespace
}  // namespace vantrel::script
