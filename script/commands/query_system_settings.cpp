/*
 * Answers the numbered system settings from a SystemFacts source. Ranges of settings share one
 * test against a table indexed by the setting's distance from the start of its range, and the
 * remaining numbers are single cases. Yes/no answers come back as TRUE or FALSE, other settings as
 * plain text, and numbers outside 0 to kLastSystemSetting as nullopt.
 */
#include "vantrel/script/commands/query_system_settings.h"

#include <array>

#include "vantrel/script/ascii.h"

namespace vantrel::script {

namespace {

constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;

std::string Truth(bool value) { return value ? "TRUE" : "FALSE"; }

constexpr FourPartVersion V4(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
  return FourPartVersion{{a, b, c, d}};
}

// Settings 37 to 52, in order.
constexpr std::array<FourPartVersion, 16> kShellBrowserVersions = {
    V4(6, 0, 2800, 1106), V4(6, 0, 2600, 0),    V4(5, 5, 4807, 2300), V4(5, 5, 4522, 1800),
    V4(5, 5, 4134, 100),  V4(5, 0, 3502, 5400), V4(5, 0, 3314, 2100), V4(5, 0, 2919, 6307),
    V4(5, 0, 2014, 213),  V4(4, 72, 3612, 1707), V4(4, 72, 3110, 3),  V4(4, 72, 2106, 7),
    V4(4, 71, 1712, 5),   V4(4, 70, 1300, 0),   V4(4, 70, 1215, 0),   V4(4, 70, 1155, 0)};

// Settings 19 to 26, in order.
constexpr std::array<VersionPair, 8> kOsVersions = {
    VersionPair{4, 0}, VersionPair{4, 10}, VersionPair{4, 11}, VersionPair{4, 90},
    VersionPair{4, 0}, VersionPair{5, 0},  VersionPair{5, 1},  VersionPair{5, 2}};

// Settings 53 to 58, in order.
constexpr std::array<VersionPair, 6> kWebServerVersions = {VersionPair{6, 0}, VersionPair{5, 1}, VersionPair{5, 0},
                                                           VersionPair{4, 0}, VersionPair{3, 0}, VersionPair{2, 0}};

struct ScreenSize {
  int width;
  int height;
};
// Settings 8 to 12, in order.
constexpr std::array<ScreenSize, 5> kScreenSizes = {
    ScreenSize{800, 600}, ScreenSize{1024, 768}, ScreenSize{1280, 1024}, ScreenSize{1600, 1200}, ScreenSize{1920, 1440}};

// Either orientation counts, so a 768 by 1024 screen meets the 1024 by 768 step.
bool ScreenAtLeast(const ScreenFacts& screen, ScreenSize size) {
  return (screen.width >= size.width && screen.height >= size.height) ||
         (screen.width >= size.height && screen.height >= size.width);
}

// A missing web server version gives false for every threshold.
bool WebServerAtLeast(SystemFacts& facts, VersionPair least) {
  const auto version = facts.WebServerVersion();
  return version && *version >= least;
}

bool InternetExplorerAtLeast(SystemFacts& facts, const FourPartVersion& least) {
  // Without any version text the answer is false; otherwise the text is read with ReadVersionText
  // before comparing.
  const auto text = facts.InternetExplorerVersion();
  if (!text) return false;
  return ReadVersionText(*text) >= least;
}

bool BoardIsMicrosoft(SystemFacts& facts) { return IFind(facts.BaseBoard(), "microsoft") != std::string::npos; }

std::string ArchitectureText(ProcessorArchitecture architecture) {
  switch (architecture) {
    case ProcessorArchitecture::X86:
      return "X86";
    case ProcessorArchitecture::Ia64:
      return "IA64";
    case ProcessorArchitecture::Amd64:
      return "AMD64";
    case ProcessorArchitecture::Unknown:
      break;
  }
  return "UNKNOWN";
}

}  // namespace

std::optional<std::string> EvaluateSystemSetting(std::int64_t number, SystemFacts& facts,
                                                 std::string_view webServerHost) {
  if (number < 0 || number > kLastSystemSetting) return std::nullopt;
  // The range check above keeps this narrowing cast lossless.
  const int n = static_cast<int>(number);

  if (n >= 1 && n <= 7) {
    // Each step doubles the threshold, two megabytes short of a power of two: setting 1 needs 30
    // MB (32 - 2), and setting 7 needs 2046 MB (2048 - 2).
    const std::uint64_t megabytes = (std::uint64_t{32} << (n - 1)) - 2;
    return Truth(facts.TotalPhysicalMemory() >= megabytes * kMegabyte);
  }
  if (n >= 8 && n <= 12) return Truth(ScreenAtLeast(facts.Screen(), kScreenSizes[static_cast<std::size_t>(n - 8)]));
  // Settings 13 to 16 test 8, 16, 24 and 32 bits per pixel.
  if (n >= 13 && n <= 16) return Truth(facts.Screen().bitsPerPixel >= 8 * (n - 12));
  if (n >= 19 && n <= 26) {
    const VersionPair least = kOsVersions[static_cast<std::size_t>(n - 19)];
    return Truth(VersionAtLeast(facts.Version(), least.major, least.minor));
  }
  // Settings 27 to 32 need service pack level 1 to 6, so setting 29 is true from level 3.
  if (n >= 27 && n <= 32) return Truth(ServicePackLevel(facts.Version()) >= n - 26);
  if (n >= 37 && n <= 52) {
    const auto version = facts.ShellBrowserVersion();
    // Setting 37 needs the table's first entry, the newest, and each later number needs an older
    // version; a missing version gives false.
    return Truth(version && *version >= kShellBrowserVersions[static_cast<std::size_t>(n - 37)]);
  }
  if (n >= 53 && n <= 58) return Truth(WebServerAtLeast(facts, kWebServerVersions[static_cast<std::size_t>(n - 53)]));

  switch (n) {
    case 0:
      // True on Windows 9x whatever the administrator check would say.
      return Truth(facts.Version().platform == OsPlatform::Windows9x || facts.IsAdministrator());
    case 17:
      return Truth(facts.Version().platform == OsPlatform::Windows9x);
    case 18:
      return Truth(facts.Version().platform == OsPlatform::WindowsNt);
    case 33: {
      const auto language = facts.UiLanguage();
      // Without a UI language, both 33 and 34 give empty text instead of a number or name.
      return language ? std::to_string(*language) : std::string();
    }
    case 34: {
      const auto language = facts.UiLanguage();
      return language ? facts.LanguageName(*language) : std::string();
    }
    case 35:
      return facts.RegisteredOwner();
    case 36:
      return facts.RegisteredOrganization();
    case 59:
      return facts.WebServerAnonymousUser(webServerHost);
    case 60:
      return facts.UserName();
    case 61:
      return facts.ComputerName();
    case 62:
      // Windows 9x gives empty text without asking for the domain.
      return facts.Version().platform == OsPlatform::Windows9x ? std::string() : facts.UserDomain();
    case 63:
      return facts.PrivilegeLevel();
    case 64:
      return std::to_string(facts.Screen().dotsPerInch);
    case 65:
      return Truth(facts.IsWindows64Bit());
    case 66:
      return Truth(facts.IsTabletPc());
    case 67:
      return Truth(facts.IsMediaCenter());
    case 68:
      return Truth(IsServer(facts.Version()));
    case 69:
      return Truth(VersionAtLeast(facts.Version(), 6, 0));
    case 70:
      return Truth(facts.UnderVmware());
    case 71:
      return Truth(facts.UnderVirtualPc());
    case 72:
      return Truth(InternetExplorerAtLeast(facts, V4(7, 0, 5730, 11)));
    case 73:
      return Truth(WebServerAtLeast(facts, {7, 0}));
    case 74:
      // True only when neither virtual machine check fires and the base board text does not
      // contain "microsoft".
      return Truth(!facts.UnderVmware() && !facts.UnderVirtualPc() && !BoardIsMicrosoft(facts));
    case 75:
      return ArchitectureText(facts.Architecture());
    case 76: {
      const OsVersion os = facts.Version();
      const bool sixZero = ScriptVersion(os) == VersionPair{6, 0};
      // Matches OsLevelName's "2008": a server at 6.0 needs service pack 1 or later, while a
      // server above 6.0 needs none.
      return Truth(IsServer(os) && VersionAtLeast(os, 6, 0) && (!sixZero || ServicePackLevel(os) >= 1));
    }
    case 77:
      return Truth(facts.IsElevated());
    case 78:
      return Truth(InternetExplorerAtLeast(facts, V4(8, 0, 6001, 18702)));
    case 79:
      return Truth(VersionAtLeast(facts.Version(), 6, 1));
    case 80:
      return Truth(WebServerAtLeast(facts, {7, 5}));
    case 81: {
      const OsVersion os = facts.Version();
      return Truth(IsServer(os) && VersionAtLeast(os, 6, 1));
    }
    case 82:
      return std::to_string(facts.Screen().width);
    case 83:
      return std::to_string(facts.Screen().height);
    case 84:
      // Rounds to the nearest megabyte: 1572864 bytes gives (1572864 + 524288) / 1048576 = 2.
      return std::to_string((facts.TotalPhysicalMemory() + kMegabyte / 2) / kMegabyte);
    case 85:
      return Truth(InternetExplorerAtLeast(facts, V4(9, 0, 8112, 16421)));
    case 86:
      return Truth(InternetExplorerAtLeast(facts, V4(9, 10, 8102, 0)));
    case 87:
      return Truth(VersionAtLeast(facts.Version(), 6, 2));
    case 88: {
      const OsVersion os = facts.Version();
      return Truth(IsServer(os) && VersionAtLeast(os, 6, 2));
    }
    case 89:
      return Truth(WebServerAtLeast(facts, {8, 0}));
    case 90:
      // Unlike 74, this needs a board containing "microsoft" while the Virtual PC check stays
      // false; the VMware check plays no part here.
      return Truth(BoardIsMicrosoft(facts) && !facts.UnderVirtualPc());
    default:
      break;
  }
  return std::nullopt;  // every number from 0 to 90 is handled above
}

}  // namespace vantrel::script
