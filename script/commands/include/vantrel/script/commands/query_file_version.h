#pragma once
// Four-part versions (major.minor.release.build) of "Get File Version", "Check File Version" and
// the version tests of "Get System Settings".

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::script {

struct FourPartVersion {
  std::array<std::uint64_t, 4> parts{};
  // Part by part, left to right, as unsigned numbers.
  auto operator<=>(const FourPartVersion&) const = default;
};

// "1.2.3.4".
std::string FormatVersion(const FourPartVersion& version);

// Up to four decimal numbers separated by "."; missing or empty numbers are 0, blanks around a
// number are ignored and numbers past the fourth are not read. nullopt when a number is not a
// decimal number or does not fit 64 bits.
std::optional<FourPartVersion> ParseVersionText(std::string_view text) noexcept;

}  // namespace vantrel::script
