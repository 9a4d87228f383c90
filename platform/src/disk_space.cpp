#include "vantrel/platform/disk_space.h"

#include <windows.h>

namespace vantrel::platform {

std::optional<std::int64_t> FreeBytesForPath(const std::string& path) {
  std::string candidate = path;
  while (!candidate.empty()) {
    ULARGE_INTEGER available{};
    if (::GetDiskFreeSpaceExA(candidate.c_str(), &available, nullptr, nullptr)) {
      return static_cast<std::int64_t>(available.QuadPart);
    }
    // One level up, keeping the separator so that "C:\" stays a drive root; the text shrinks each
    // time, so the walk ends.
    const std::size_t last = candidate.find_last_not_of("\\/");
    if (last == std::string::npos) break;
    const std::size_t cut = candidate.find_last_of("\\/", last);
    if (cut == std::string::npos) break;
    candidate.resize(cut + 1);
  }
  return std::nullopt;
}

}  // namespace vantrel::platform
