/*
 * Opens a ZIP archive from a random-access source, lists its entries, and extracts single entries
 * into a sink. Open finds the end record by scanning back through at most the last 65557 bytes and
 * follows the ZIP64 locator when one is present. It then streams the central directory through a
 * 64 KiB window, turning each header and its extra fields into a ZipEntry with a normalised path
 * and bounds-checked offsets. Find looks entries up by path. Extract compares the local header
 * against the directory before handing the data to EntryDecoder, and relies on
 * centralDirectoryOffset_ from the last Open.
 */
#include "vantrel/archive/zip_reader.h"

#include <algorithm>
#include <cstring>

#include "entry_decoder.h"
#include "vantrel/archive/entry_path.h"
#include "zip_format.h"

namespace vantrel::archive {
namespace {

using namespace zip;

// Structural inconsistencies are reported as kCorrupt, while layouts the reader cannot handle,
// such as multi-disk archives, use kUnsupported.
ArchiveStatus Corrupt(std::string what) { return {ArchiveErrorCode::kCorrupt, std::move(what)}; }

// Sequential reads of a byte range through a fixed window, so that a large central directory
// costs no more memory than a small one.
class RangeReader {
 public:
  // Reads cover [begin, end): once pos_ reaches end_, Fill fails, so a header claiming more bytes
  // than the directory holds makes Read return false instead of reading beyond the range.
  RangeReader(RandomAccessSource& source, uint64_t begin, uint64_t end) : source_(source), pos_(begin), end_(end) {}

  // Copies across refills, so a 46-byte header straddling a window boundary takes its first bytes
  // from the old window and the rest after Fill.
  [[nodiscard]] bool Read(void* out, std::size_t size) {
    auto* dest = static_cast<uint8_t*>(out);
    while (size > 0) {
      if (bufferPos_ == bufferFill_ && !Fill()) return false;
      const std::size_t n = std::min(size, bufferFill_ - bufferPos_);
      std::memcpy(dest, buffer_.data() + bufferPos_, n);
      bufferPos_ += n;
      dest += n;
      size -= n;
    }
    return true;
  }

  // Advances like Read without copying; used for entry comments, whose bytes are never kept.
  [[nodiscard]] bool Skip(std::size_t size) {
    while (size > 0) {
      if (bufferPos_ == bufferFill_ && !Fill()) return false;
      const std::size_t n = std::min(size, bufferFill_ - bufferPos_);
      bufferPos_ += n;
      size -= n;
    }
    return true;
  }

 private:
  // Called only once the window is drained, so replacing the whole window loses no unread bytes;
  // each call loads min(64 KiB, bytes left in range).
  [[nodiscard]] bool Fill() {
    if (pos_ >= end_) return false;
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(buffer_.size(), end_ - pos_));
    if (!source_.ReadAt(pos_, buffer_.data(), n)) return false;
    pos_ += n;
    bufferPos_ = 0;
    bufferFill_ = n;
    return true;
  }

  RandomAccessSource& source_;
  uint64_t pos_;
  uint64_t end_;
  std::array<uint8_t, 64 * 1024> buffer_{};
  std::size_t bufferPos_ = 0;
  std::size_t bufferFill_ = 0;
};

// Directory location taken from the 32-bit end record, then overwritten from the ZIP64 end record
// when a locator is present.
struct EndRecord {
  uint64_t entryCount = 0;
  uint64_t directorySize = 0;
  uint64_t directoryOffset = 0;
  uint64_t recordOffset = 0;  // where the end records start: the directory must end before
};

// Scans backwards, so the candidate nearest the end of the file wins; a candidate counts only if
// its declared comment length fits in the bytes after it.
ArchiveStatus FindEndRecord(RandomAccessSource& source, EndRecord& end) {
  const uint64_t fileSize = source.Size();
  if (fileSize < kEndSize) return {ArchiveErrorCode::kUnsupported, "not a ZIP archive (too short)"};
  // At most 22 + 65535 = 65557 bytes; a shorter file is read whole.
  const std::size_t tailSize = static_cast<std::size_t>(std::min<uint64_t>(fileSize, kEndSize + kMaxCommentSize));
  const uint64_t tailOffset = fileSize - tailSize;
  std::vector<uint8_t> tail(tailSize);
  if (!source.ReadAt(tailOffset, tail.data(), tail.size())) return Corrupt("cannot read the end of the archive");

  std::optional<std::size_t> found;
  // Starts at the last offset where a whole 22-byte record fits: for a 22-byte file the loop tests
  // only offset 0.
  for (std::size_t pos = tailSize - kEndSize + 1; pos-- > 0;) {
    if (Get32(&tail[pos]) == kEndSignature && pos + kEndSize + Get16(&tail[pos + 20]) <= tailSize) {
      found = pos;
      break;
    }
  }
  if (!found) return {ArchiveErrorCode::kUnsupported, "not a ZIP archive (no end of central directory)"};
  const uint8_t* rec = &tail[*found];
  const uint64_t recordOffset = tailOffset + *found;
  if (Get16(rec + 4) != 0 || Get16(rec + 6) != 0) {
    return {ArchiveErrorCode::kUnsupported, "archives split over several disks are not supported"};
  }
  end.entryCount = Get16(rec + 10);
  end.directorySize = Get32(rec + 12);
  end.directoryOffset = Get32(rec + 16);
  end.recordOffset = recordOffset;
  // Any field at its marker value means the true number lives in the ZIP64 record, which then
  // becomes mandatory.
  const bool needs64 =
      Get16(rec + 8) == k16BitMarker || Get16(rec + 10) == k16BitMarker || Get32(rec + 12) == k32BitMarker ||
      Get32(rec + 16) == k32BitMarker;

  uint8_t locator[kZip64LocatorSize];
  // The ZIP64 locator, when present, occupies the 20 bytes just before the end record.
  const bool hasLocator = recordOffset >= kZip64LocatorSize &&
                          source.ReadAt(recordOffset - kZip64LocatorSize, locator, sizeof(locator)) &&
                          Get32(locator) == kZip64LocatorSignature;
  if (!hasLocator) {
    if (needs64) return Corrupt("ZIP64 end record locator missing");
    return ArchiveStatus::Ok();
  }
  if (Get32(locator + 4) != 0 || Get32(locator + 16) > 1) {
    return {ArchiveErrorCode::kUnsupported, "archives split over several disks are not supported"};
  }
  const uint64_t zip64Offset = Get64(locator + 8);
  // The ZIP64 end record must start before the locator and leave room for its 56 bytes; the first
  // comparison also keeps the subtraction from underflowing.
  if (zip64Offset > recordOffset - kZip64LocatorSize ||
      recordOffset - kZip64LocatorSize - zip64Offset < kZip64EndSize) {
    return Corrupt("ZIP64 end record out of range");
  }
  uint8_t rec64[kZip64EndSize];
  if (!source.ReadAt(zip64Offset, rec64, sizeof(rec64)) || Get32(rec64) != kZip64EndSignature) {
    return Corrupt("ZIP64 end record signature missing");
  }
  if (Get32(rec64 + 16) != 0 || Get32(rec64 + 20) != 0) {
    return {ArchiveErrorCode::kUnsupported, "archives split over several disks are not supported"};
  }
  end.entryCount = Get64(rec64 + 32);
  end.directorySize = Get64(rec64 + 40);
  end.directoryOffset = Get64(rec64 + 48);
  // From here on the central directory must end before the ZIP64 record rather than before the
  // 32-bit one.
  end.recordOffset = zip64Offset;
  return ArchiveStatus::Ok();
}

// Fills the fields that the 32-bit header marks as "in the ZIP64 field", in their fixed order.
bool ApplyZip64Extra(const uint8_t* data, std::size_t size, ZipEntry& entry, bool sizeMarked, bool packedMarked,
                     bool offsetMarked) {
  // Only marked fields are present, so an entry with just its offset marked has an 8-byte field
  // holding that offset; fails when the field is shorter than the marked fields need.
  std::size_t pos = 0;
  auto take = [&](uint64_t& field) {
    if (pos + 8 > size) return false;
    field = Get64(data + pos);
    pos += 8;
    return true;
  };
  if (sizeMarked && !take(entry.uncompressedSize)) return false;
  if (packedMarked && !take(entry.compressedSize)) return false;
  if (offsetMarked && !take(entry.localHeaderOffset)) return false;
  return true;
}

// Walks tag and length pairs; a trailing fragment under 4 bytes is ignored, but a length running
// past the block is corruption. A ZIP64 field is required whenever any 32-bit header field was
// marked.
ArchiveStatus ParseExtras(const uint8_t* data, std::size_t size, ZipEntry& entry, bool sizeMarked,
                          bool packedMarked, bool offsetMarked) {
  bool zip64Seen = false;
  std::size_t pos = 0;
  while (pos + 4 <= size) {
    const uint16_t tag = Get16(data + pos);
    const uint16_t length = Get16(data + pos + 2);
    pos += 4;
    // Compared against the bytes left after the 4-byte field header, so no addition can overflow.
    if (length > size - pos) return Corrupt("extra field runs past its header");
    const uint8_t* field = data + pos;
    pos += length;
    if (tag == kExtraZip64) {
      if (!ApplyZip64Extra(field, length, entry, sizeMarked, packedMarked, offsetMarked)) {
        return Corrupt("ZIP64 extra field too short");
      }
      zip64Seen = true;
    } else if (tag == kExtraNtfs && length >= 32) {
      // Reserved(4), then attribute tags; tag 1 holds modification, access and creation times.
      std::size_t at = 4;
      while (at + 4 <= length) {
        const uint16_t attrTag = Get16(field + at);
        const uint16_t attrSize = Get16(field + at + 2);
        at += 4;
        if (attrSize > length - at) break;
        if (attrTag == 1 && attrSize >= 24) entry.fileTime = Get64(field + at);
        at += attrSize;
      }
    } else if (tag == kExtraUnixTime && length >= 5 && (field[0] & 1) && !entry.fileTime) {
      // The Unix time is read only while no time is set, whereas the NTFS branch overwrites, so
      // the NTFS time wins in either field order. Seconds are signed: -1 gives one second before
      // the epoch.
      const int64_t seconds = static_cast<int32_t>(Get32(field + 1));
      const int64_t ticks = static_cast<int64_t>(kUnixEpochFileTime) + seconds * int64_t{10000000};
      if (ticks > 0) entry.fileTime = static_cast<uint64_t>(ticks);
    } else if (tag == kExtraAes && length >= 7) {
      // Layout: vendor version (2 bytes), 'A', 'E', strength 1 to 3, then the real compression
      // method, which replaces the entry's method.
      const uint8_t strength = field[4];
      if (field[2] != 'A' || field[3] != 'E' || strength < 1 || strength > 3) {
        return {ArchiveErrorCode::kUnsupported, "unknown AES extra field"};
      }
      entry.aes = ZipAesInfo{static_cast<AesStrength>(strength), Get16(field)};
      entry.method = Get16(field + 5);
    }
  }
  if ((sizeMarked || packedMarked || offsetMarked) && !zip64Seen) return Corrupt("ZIP64 extra field missing");
  return ArchiveStatus::Ok();
}

}  // namespace

// Directories report only the directory bit; files keep read-only, hidden, system and archive from
// the stored attributes, so 0x21 stays 0x21 and 0 becomes normal (0x80).
uint32_t ZipEntry::WindowsAttributes() const noexcept {
  constexpr uint32_t kDirectory = 0x10;
  constexpr uint32_t kNormal = 0x80;
  constexpr uint32_t kKeptBits = 0x01 | 0x02 | 0x04 | 0x20;  // read-only, hidden, system, archive
  if (isDirectory) return kDirectory;
  const uint32_t bits = externalAttributes & kKeptBits;
  return bits != 0 ? bits : kNormal;
}

// The 7-bit year covers 1980 to 2107, month and day are clamped so a zero date reads as
// 1980-01-01, and seconds are stored halved. Example: date 0x21 with time 0 is 1980-01-01, 3652
// days after the epoch, giving 315532800 seconds.
uint64_t DosDateTimeToFileTime(uint16_t dosDate, uint16_t dosTime) {
  int year = 1980 + (dosDate >> 9);
  const unsigned month = std::clamp((dosDate >> 5) & 0x0F, 1, 12);
  const unsigned day = std::clamp(dosDate & 0x1F, 1, 31);
  // Days since 1970-01-01 of a civil date (proleptic Gregorian).
  year -= month <= 2;
  // Moving January and February to the end of the previous year puts any leap day last, so
  // dayOfYear needs no leap test.
  const int era = year / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const int64_t days = int64_t{era} * 146097 + dayOfEra - 719468;
  const int64_t seconds = days * 86400 + (dosTime >> 11) * 3600 + ((dosTime >> 5) & 0x3F) * 60 + (dosTime & 0x1F) * 2;
  return kUnixEpochFileTime + static_cast<uint64_t>(seconds) * kFileTimeTicksPerSecond;
}

// Compares size with the bytes left after offset, so a huge offset plus size cannot wrap; reading
// zero bytes at the very end succeeds.
bool MemorySource::ReadAt(uint64_t offset, void* buffer, std::size_t size) {
  if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
  if (size != 0) std::memcpy(buffer, bytes_.data() + offset, size);
  return true;
}

// Clears earlier entries first, so a failed Open leaves only the entries parsed before the
// failure.
ArchiveStatus ZipReader::Open(RandomAccessSource& source) {
  entries_.clear();
  EndRecord end;
  if (auto status = FindEndRecord(source, end); !status.IsOk()) return status;
  // The directory must lie wholly before the end records; comparing against a difference avoids
  // overflow in offset plus size.
  if (end.directoryOffset > end.recordOffset || end.directorySize > end.recordOffset - end.directoryOffset) {
    return Corrupt("central directory out of range");
  }
  centralDirectoryOffset_ = end.directoryOffset;
  const uint64_t directoryEnd = end.directoryOffset + end.directorySize;
  // The count comes from the archive: the directory's real size bounds it.
  if (end.entryCount > end.directorySize / kCentralHeaderSize) return Corrupt("entry count exceeds the directory");

  RangeReader reader(source, end.directoryOffset, directoryEnd);
  std::vector<uint8_t> variable;
  for (uint64_t i = 0; i < end.entryCount; ++i) {
    uint8_t h[kCentralHeaderSize];
    if (!reader.Read(h, sizeof(h))) return Corrupt("central directory truncated");
    if (Get32(h) != kCentralHeaderSignature) return Corrupt("bad central directory signature");
    ZipEntry entry;
    entry.versionMadeBy = Get16(h + 4);
    entry.flags = Get16(h + 8);
    entry.method = Get16(h + 10);
    entry.dosTime = Get16(h + 12);
    entry.dosDate = Get16(h + 14);
    entry.crc32 = Get32(h + 16);
    entry.compressedSize = Get32(h + 20);
    entry.uncompressedSize = Get32(h + 24);
    const uint16_t nameLength = Get16(h + 28);
    const uint16_t extraLength = Get16(h + 30);
    const uint16_t commentLength = Get16(h + 32);
    const uint16_t disk = Get16(h + 34);
    entry.externalAttributes = Get32(h + 38);
    entry.localHeaderOffset = Get32(h + 42);
    // A disk number of 0xFFFF passes as the ZIP64 marker.
    if (disk != 0 && disk != k16BitMarker) {
      return {ArchiveErrorCode::kUnsupported, "archives split over several disks are not supported"};
    }

    // One buffer, reused across entries, holds the name followed by the extra field; the comment
    // is skipped.
    variable.resize(std::size_t{nameLength} + extraLength);
    if (!reader.Read(variable.data(), variable.size()) || !reader.Skip(commentLength)) {
      return Corrupt("central directory truncated");
    }
    entry.name.assign(reinterpret_cast<const char*>(variable.data()), nameLength);
    // Kept before ParseExtras, because an AES extra field replaces entry.method with the real
    // method.
    const uint16_t storedMethod = entry.method;
    // Marker tests use the raw header words in ZIP64 field order: uncompressed size, compressed
    // size, offset.
    if (auto status = ParseExtras(variable.data() + nameLength, extraLength, entry,
                                  Get32(h + 24) == k32BitMarker, Get32(h + 20) == k32BitMarker,
                                  Get32(h + 42) == k32BitMarker);
        !status.IsOk()) {
      return {status.Code(), "entry '" + entry.name + "': " + status.Message()};
    }
    if (storedMethod == kMethodAes && !entry.aes) {
      return {ArchiveErrorCode::kUnsupported, "entry '" + entry.name + "': AES extra field missing"};
    }
    // An AES field on an entry whose header method is not 99 is dropped, so only method-99 entries
    // are treated as AES.
    if (storedMethod != kMethodAes) entry.aes.reset();
    // Legacy encryption means the encrypted flag without AES; Extract refuses such entries.
    entry.legacyEncrypted = (entry.flags & kFlagEncrypted) != 0 && !entry.aes;

    auto path = NormaliseEntryPath(entry.name);
    if (!path) return {ArchiveErrorCode::kIllegalPath, "illegal entry path '" + entry.name + "'"};
    entry.path = std::move(path->path);
    entry.isDirectory = path->isDirectory;

    // The local header and name must fit before the directory, and the compressed data after them;
    // the local extra length is unknown here, so Extract checks again with it. Each subtraction is
    // guarded by the comparison before it.
    if (entry.localHeaderOffset > end.directoryOffset ||
        end.directoryOffset - entry.localHeaderOffset < kLocalHeaderSize + uint64_t{nameLength} ||
        entry.compressedSize > end.directoryOffset - entry.localHeaderOffset - kLocalHeaderSize - nameLength) {
      return Corrupt("entry '" + entry.name + "' lies outside the archive data");
    }
    entries_.push_back(std::move(entry));
  }
  return ArchiveStatus::Ok();
}

// Tries an exact match on the normalised path, then a case-folded one; both scan from the end, so
// the last of duplicate names wins. A path that fails normalisation finds nothing.
std::optional<std::size_t> ZipReader::Find(std::string_view path) const {
  auto wanted = NormaliseEntryPath(path);
  if (!wanted) return std::nullopt;
  const std::string folded = FoldCase(wanted->path);
  for (std::size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].path == wanted->path) return i;
  }
  for (std::size_t i = entries_.size(); i-- > 0;) {
    if (FoldCase(entries_[i].path) == folded) return i;
  }
  return std::nullopt;
}

ArchiveStatus ZipReader::Extract(const ZipEntry& entry, RandomAccessSource& source, ByteSink& sink,
                                 const ExtractOptions& options) const {
  auto fail = [&](ArchiveErrorCode code, const std::string& what) {
    return ArchiveStatus(code, "entry '" + entry.name + "': " + what);
  };
  // Refuses before reading the source: legacy encryption, methods other than stored and deflate,
  // and AES without a crypto provider or a password.
  if (entry.legacyEncrypted) return fail(ArchiveErrorCode::kUnsupported, "unsupported encryption");
  if (entry.method != kMethodStored && entry.method != kMethodDeflate) {
    return fail(ArchiveErrorCode::kUnsupported, "unsupported compression method " + std::to_string(entry.method));
  }
  if (entry.aes && !options.crypto) return fail(ArchiveErrorCode::kUnsupported, "encrypted entry");
  if (entry.aes && options.password.empty()) return fail(ArchiveErrorCode::kUnsupported, "password required");

  uint8_t local[kLocalHeaderSize];
  if (!source.ReadAt(entry.localHeaderOffset, local, sizeof(local)) || Get32(local) != kLocalHeaderSignature) {
    return fail(ArchiveErrorCode::kCorrupt, "bad local header");
  }
  const uint16_t nameLength = Get16(local + 26);
  const uint16_t extraLength = Get16(local + 28);
  const uint16_t localMethod = Get16(local + 8);
  // The local header stores 99 for AES entries, while entry.method holds the real method taken
  // from the AES field.
  const uint16_t expectedMethod = entry.aes ? kMethodAes : entry.method;
  // The XOR isolates disagreement in the encrypted bit only; other flag bits may differ between
  // the two headers.
  if (localMethod != expectedMethod || ((Get16(local + 6) ^ entry.flags) & kFlagEncrypted) != 0) {
    return fail(ArchiveErrorCode::kCorrupt, "local header disagrees with the directory");
  }
  // The name in the local header must be the one that was checked; anything else is a forgery.
  std::string localName(nameLength, '\0');
  // Comparing lengths first avoids reading a name that cannot match.
  if (nameLength != entry.name.size() ||
      !source.ReadAt(entry.localHeaderOffset + kLocalHeaderSize, localName.data(), nameLength) ||
      localName != entry.name) {
    return fail(ArchiveErrorCode::kCorrupt, "local header name differs from the directory");
  }
  // Uses the local header's extra length, which may differ from the central one.
  const uint64_t dataOffset = entry.localHeaderOffset + kLocalHeaderSize + nameLength + extraLength;
  // centralDirectoryOffset_ comes from the last Open, so this bound holds only for the source that
  // Open read.
  if (dataOffset > centralDirectoryOffset_ || entry.compressedSize > centralDirectoryOffset_ - dataOffset) {
    return fail(ArchiveErrorCode::kCorrupt, "entry data runs past the archive data");
  }

  // The decoder is given the entry data's start; the header checks above are already done.
  EntryDecoder decoder(entry, source, sink, options);
  if (auto status = decoder.Run(dataOffset); !status.IsOk()) return fail(status.Code(), status.Message());
  return ArchiveStatus::Ok();
}

}  // namespace vantrel::archive
