#pragma once
// Four-part versions (major.minor.release.build) of "Get File Version", "Check File Version" and
// the version tests of "Get System Settings".

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::script {

struct FourPartVersion {
  // A file's parts are 0 to 65535; a version text's are what VersionFields reads (condition.h).
  std::array<std::int64_t, 4> parts{};
  // Part by part, left to right.
  auto operator<=>(const FourPartVersion&) const = default;
};

// "1.2.3.4".
std::string FormatVersion(const FourPartVersion& version);

// A version text read as the condition's version comparison reads it: up to four "."-separated
// decimal numbers, a missing or unreadable one counting as 0. Queries do not stop the script, so
// a text that is no version compares as what could be read of it.
FourPartVersion ReadVersionText(std::string_view text) noexcept;

}  // namespace vantrel::script
