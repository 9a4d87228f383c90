/*
 * Interprets an OsVersion for scripts: ScriptVersion adjusts the reported version, and the
 * comparison and naming helpers compare through it.
 */
#include "vantrel/script/commands/query_os_version.h"

namespace vantrel::script {

VersionPair ScriptVersion(const OsVersion& os) noexcept {
  // A Windows 9x 4.10 system with a build above 2221 is reported as 4.11, which OsLevelName names
  // 98SE and VersionAtLeast ranks above 4.10.
  if (os.platform == OsPlatform::Windows9x && os.major == 4 && os.minor == 10 && os.build > 2221) return {4, 11};
  return {os.major, os.minor};
}

bool VersionAtLeast(const OsVersion& os, std::uint32_t major, std::uint32_t minor) noexcept {
  return ScriptVersion(os) >= VersionPair{major, minor};
}

int ServicePackLevel(std::string_view servicePackText) noexcept {
  // "10" is tested before "1", so "Service Pack 10" gives 10 and not 1; "Service Pack 3" gives 3,
  // and text containing none of these gives 0.
  static constexpr std::string_view kLevels[] = {"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"};
  int level = 10;
  for (const std::string_view digits : kLevels) {
    if (servicePackText.find(digits) != std::string_view::npos) return level;
    --level;
  }
  return 0;
}

bool IsServer(const OsVersion& os) noexcept { return !os.workstation; }

std::string_view OsLevelName(const OsVersion& os) noexcept {
  const VersionPair v = ScriptVersion(os);
  if (os.platform == OsPlatform::WindowsNt) {
    if (v == VersionPair{4, 0}) return "NT4";
    if (v == VersionPair{5, 0}) return "2000";
    if (v == VersionPair{5, 1}) return "XP";
    if (v == VersionPair{5, 2}) return "2003";
    // Version 6.0 is named 2008 only for a server at service pack 1 or later; every other 6.0
    // system is VISTA.
    if (v == VersionPair{6, 0}) return IsServer(os) && ServicePackLevel(os) >= 1 ? "2008" : "VISTA";
    if (v == VersionPair{6, 1}) return IsServer(os) ? "2008R2" : "SEVEN";
    // A program without a compatibility manifest is told 6.2 by every later version, so the
    // newest name stands for all of them, whichever version the system lets this engine see.
    if (v >= VersionPair{6, 2}) return IsServer(os) ? "SERVER8" : "METRO";
  } else if (os.platform == OsPlatform::Windows9x) {
    if (v == VersionPair{4, 0}) return "95";
    if (v == VersionPair{4, 10}) return "98";
    if (v == VersionPair{4, 11}) return "98SE";
    if (v == VersionPair{4, 90}) return "ME";
  }
  return "UNKNOWN";
}

}  // namespace vantrel::script
