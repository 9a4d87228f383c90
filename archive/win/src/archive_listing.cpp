/*
 * Opens an archive file, reads its ZIP directory and fills an ArchiveListing with one OruEntry per
 * entry, in directory order. EntryFileTime turns each entry's stored time into a single 64-bit
 * FILETIME value. The names vector is filled in full before any entry takes a c_str() pointer into
 * it, so those pointers hold only while names is left unchanged.
 */
#include "vantrel/archive/win/archive_listing.h"

#include <windows.h>

#include <limits>

#include "vantrel/archive/win/win_file_source.h"

namespace vantrel::archive::win {

// Uses the entry's own file time when it has one. Otherwise the DOS date and time are read as
// local time and converted to UTC. If either Windows conversion fails, the two-argument
// DosDateTimeToFileTime of this namespace supplies the result.
uint64_t EntryFileTime(const ZipEntry& entry) {
  if (entry.fileTime) return *entry.fileTime;
  FILETIME local{};
  FILETIME utc{};
  if (!::DosDateTimeToFileTime(entry.dosDate, entry.dosTime, &local) || !LocalFileTimeToFileTime(&local, &utc)) {
    return DosDateTimeToFileTime(entry.dosDate, entry.dosTime);
  }
  // FILETIME carries the 100-nanosecond count in two 32-bit halves, and the high half goes into
  // the upper 32 bits.
  return (static_cast<uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
}

ArchiveStatus ListArchive(const std::string& archivePath, ArchiveListing& listing) {
  unsigned long error = 0;
  auto source = WinFileSource::Open(archivePath, &error);
  if (!source) {
    // Only these three errors mean the archive is missing. Any other open failure, such as access
    // denied, is reported as corrupt.
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
    return {missing ? ArchiveErrorCode::kNotFound : ArchiveErrorCode::kCorrupt,
            "cannot open " + archivePath + ", error " + std::to_string(error)};
  }
  ZipReader reader;
  if (auto status = reader.Open(*source); !status.IsOk()) return {status.Code(), archivePath + ": " + status.Message()};
  const auto& entries = reader.Entries();
  // The entry count is handed to callers as an int32_t, so a directory larger than that is
  // refused.
  if (entries.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    return {ArchiveErrorCode::kUnsupported, archivePath + ": too many entries"};
  }
  // The listing is cleared only after the archive has opened and passed the size check, so a
  // failure leaves the caller's listing as it was.
  listing.names.clear();
  listing.entries.clear();
  listing.names.reserve(entries.size());
  for (const ZipEntry& entry : entries) listing.names.push_back(entry.path);
  listing.entries.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ZipEntry& entry = entries[i];
    OruEntry& out = listing.entries[i];
    out.namePad = 0;
    // Points into names[i]. This is valid because names was built completely above and gets no
    // further pushes that could reallocate it.
    out.name = listing.names[i].c_str();
    out.unpackedSize = entry.uncompressedSize;
    out.packedSize = entry.compressedSize;
    out.reserved = 0;
    const uint64_t time = EntryFileTime(entry);
    out.fileTimeLow = static_cast<uint32_t>(time);
    out.fileTimeHigh = static_cast<uint32_t>(time >> 32);
    out.attributes = entry.WindowsAttributes();
    out.crc32 = entry.crc32;
  }
  return ArchiveStatus::Ok();
}

}  // namespace vantrel::archive::win
