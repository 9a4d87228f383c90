/*
 * Fixed constants for ZIP record signatures, record sizes, extra-field tags, method numbers, flag
 * bits and host ids, plus helpers that read little-endian integers from a byte pointer and append
 * them to a string. The reader applies the Get functions to buffers it has already bounds-checked,
 * and the writer builds each header by calling Put in field order.
 */
#pragma once
// Record layouts of the ZIP container shared by the reader and the writer (little-endian fields).

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel::archive::zip {

inline constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr uint32_t kEndSignature = 0x06054b50;
inline constexpr uint32_t kZip64EndSignature = 0x06064b50;
inline constexpr uint32_t kZip64LocatorSignature = 0x07064b50;

inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kEndSize = 22;
inline constexpr std::size_t kZip64EndSize = 56;
inline constexpr std::size_t kZip64LocatorSize = 20;
// The longest comment an end record can carry; the reader scans this many bytes plus kEndSize back
// from the end of the file to find that record.
inline constexpr std::size_t kMaxCommentSize = 0xFFFF;

inline constexpr uint16_t kExtraZip64 = 0x0001;
inline constexpr uint16_t kExtraNtfs = 0x000A;
inline constexpr uint16_t kExtraUnixTime = 0x5455;
inline constexpr uint16_t kExtraAes = 0x9901;

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflate = 8;
inline constexpr uint16_t kMethodAes = 99;

inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr uint16_t kFlagUtf8 = 0x0800;

inline constexpr uint16_t kHostDos = 0;
inline constexpr uint16_t kHostUnix = 3;
inline constexpr uint16_t kHostNtfs = 10;

// A field holding its type's maximum means the real value is stored in the ZIP64 extra field or
// the ZIP64 end record instead.
inline constexpr uint32_t k32BitMarker = 0xFFFFFFFF;
inline constexpr uint16_t k16BitMarker = 0xFFFF;

// FILETIME of 1970-01-01 and ticks per second.
inline constexpr uint64_t kUnixEpochFileTime = 116444736000000000ULL;
inline constexpr uint64_t kFileTimeTicksPerSecond = 10000000ULL;

// Callers must supply at least 2, 4 or 8 readable bytes; nothing here checks a length.
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Get64(const uint8_t* p) { return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }

// Each Put appends the low byte first, so Put32(out, 0x01020304) adds the bytes 04 03 02 01.
inline void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
inline void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
inline void Put64(std::string& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v & 0xFFFFFFFF));
  Put32(out, static_cast<uint32_t>(v >> 32));
}

}  // namespace vantrel::archive::zip
