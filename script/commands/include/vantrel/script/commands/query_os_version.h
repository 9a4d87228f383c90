#pragma once
// The running Windows as scripts see it: the version pair they compare, the service-pack level and
// the names "Get OS or SP Level" gives. The numbers come from the system's version query (the
// Windows layer fills OsVersion); the rules here are the same on every host.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::script {

enum class OsPlatform { Windows9x, WindowsNt, Other };

struct OsVersion {
  OsPlatform platform = OsPlatform::WindowsNt;
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::string servicePackText;          // "Service Pack 2", or empty
  std::uint32_t servicePackMajor = 0;
  bool workstation = true;              // product type: false on every server edition
};

struct VersionPair {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  auto operator<=>(const VersionPair&) const = default;
};

// V: (major, minor), where Windows 98 Second Edition (9x platform, 4.10, build above 2221)
// reports minor 11 so that scripts can tell it from the first edition.
VersionPair ScriptVersion(const OsVersion& os) noexcept;
// V at least (major, minor).
bool VersionAtLeast(const OsVersion& os, std::uint32_t major, std::uint32_t minor) noexcept;

// S: the largest n from 10 down to 1 whose decimal text occurs in the service-pack text; 0 when
// none does.
int ServicePackLevel(std::string_view servicePackText) noexcept;
inline int ServicePackLevel(const OsVersion& os) noexcept { return ServicePackLevel(os.servicePackText); }

bool IsServer(const OsVersion& os) noexcept;

// "NT4", "2000", "XP", "2003", "VISTA", "2008", "SEVEN", "2008R2", "95", "98", "98SE", "ME";
// "METRO" or "SERVER8" for NT 6.2 and every later version; "UNKNOWN" for every other system.
std::string_view OsLevelName(const OsVersion& os) noexcept;

}  // namespace vantrel::script
