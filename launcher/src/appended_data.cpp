/*
 * Finds the script payload appended after the executable's PE image and reads it.
 * LocateAppendedData parses only the file's head to find where the image ends and pairs that
 * offset with the file size; ReadAppendedData then reads Size() bytes starting at that offset.
 */
#include "vantrel/launcher/appended_data.h"

#include <algorithm>
#include <span>

#include "vantrel/platform/file_io.h"
#include "vantrel/script/pe_overlay.h"

namespace vantrel::launcher {

namespace {
// Headers and section table of any image we ship lie well inside this.
constexpr std::uint64_t kHeaderBytes = 64 * 1024;
}  // namespace

std::optional<AppendedData> LocateAppendedData(const std::string& path) {
  const auto size = platform::FileSizeOf(path);
  if (!size) return std::nullopt;
  // At most the first 64 KiB are read, and less for a smaller file, so the read never asks for
  // bytes past the end.
  const std::string head = platform::ReadFileRange(path, 0, static_cast<std::size_t>(std::min(*size, kHeaderBytes)));
  const auto end = script::PeImageEnd(
      std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
  // A head that yields no image end gives no payload location.
  if (!end) return std::nullopt;
  return AppendedData{*end, *size};
}

std::string ReadAppendedData(const std::string& path, const AppendedData& where) {
  return platform::ReadFileRange(path, where.imageEnd, static_cast<std::size_t>(where.Size()));
}

}  // namespace vantrel::launcher
