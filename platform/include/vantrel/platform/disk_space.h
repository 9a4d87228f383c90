#pragma once
// Room on a drive (8-bit paths).

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::platform {

// Bytes the caller may still write on the drive that holds path. The path need not exist yet (a
// destination folder before the installation): the nearest existing folder above it is measured.
// nullopt when no part of the path exists (no such drive or share).
std::optional<std::int64_t> FreeBytesForPath(const std::string& path);

}  // namespace vantrel::platform
