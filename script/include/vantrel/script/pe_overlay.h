#pragma once
// Data appended to a Windows executable image (an "overlay"): the compiled script after setup.exe,
// the message file after oru.lib. The image ends at the largest (raw-data offset + raw-data size)
// over the section table; everything from there to the end of the file is the overlay.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vantrel::script {

// Offset where the image ends, or nullopt when the bytes are not a PE image whose headers and
// section table lie inside them. Only the headers are needed: pass the first few KiB of the file.
std::optional<std::uint64_t> PeImageEnd(std::span<const std::uint8_t> headerBytes);

}  // namespace vantrel::script
