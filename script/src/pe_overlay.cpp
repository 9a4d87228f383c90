/*
 * Finds the file offset where the sections of a PE image end, so bytes after it can be treated as
 * appended data; any header read past the buffer yields nullopt.
 */
#include "vantrel/script/pe_overlay.h"

#include <algorithm>

namespace vantrel::script {

namespace {
std::optional<std::uint32_t> Read32(std::span<const std::uint8_t> b, std::size_t at) {
  // Testing at > size first keeps size - at from wrapping for offsets past the end.
  if (at > b.size() || b.size() - at < 4) return std::nullopt;
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
std::optional<std::uint16_t> Read16(std::span<const std::uint8_t> b, std::size_t at) {
  if (at > b.size() || b.size() - at < 2) return std::nullopt;
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
}  // namespace

std::optional<std::uint64_t> PeImageEnd(std::span<const std::uint8_t> b) {
  if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z') return std::nullopt;
  const auto peOffset = Read32(b, 0x3C);
  if (!peOffset) return std::nullopt;
  const std::size_t pe = *peOffset;
  const auto signature = Read32(b, pe);
  if (!signature || *signature != 0x00004550u) return std::nullopt;  // "PE\0\0"
  const auto sectionCount = Read16(b, pe + 6);
  const auto optionalHeaderSize = Read16(b, pe + 20);
  if (!sectionCount || !optionalHeaderSize) return std::nullopt;
  // The section table follows the 4-byte signature, the 20-byte file header and the optional
  // header; each entry is 40 bytes, with the raw size at 16 and the raw file offset at 20.
  const std::size_t table = pe + 24 + *optionalHeaderSize;
  std::uint64_t end = 0;
  for (std::size_t i = 0; i < *sectionCount; ++i) {
    const std::size_t entry = table + i * 40;
    const auto rawSize = Read32(b, entry + 16);
    const auto rawOffset = Read32(b, entry + 20);
    if (!rawSize || !rawOffset) return std::nullopt;
    // Example: sections at 0x400 with 0x200 bytes and at 0x600 with 0x1000 bytes end at 0x1600; no
    // sections give 0.
    end = std::max<std::uint64_t>(end, std::uint64_t(*rawOffset) + *rawSize);
  }
  return end;
}

}  // namespace vantrel::script
