#pragma once
// Reads ZIP archives (stored and deflate; ZIP64; WinZip AES through a CryptoProvider). Nothing read
// from the archive is trusted: every offset and size is checked against the file, no allocation is
// sized from a header, and extracted data must match both the recorded size and the CRC.
//
// The reader keeps only the central directory; entry data is read on demand through a
// RandomAccessSource, so several threads may extract different entries at once, each with its own
// source over the same file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/archive/archive_status.h"
#include "vantrel/archive/zip_crypto.h"

namespace vantrel::archive {

class RandomAccessSource {
 public:
  virtual ~RandomAccessSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly size bytes at offset; false on any failure or short read.
  [[nodiscard]] virtual bool ReadAt(uint64_t offset, void* buffer, std::size_t size) = 0;
};

class MemorySource final : public RandomAccessSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, void* buffer, std::size_t size) override;

 private:
  std::span<const uint8_t> bytes_;
};

// A file read through the C library (host tools and tests; the Windows library has its own).
class StdioFileSource final : public RandomAccessSource {
 public:
  static std::unique_ptr<StdioFileSource> Open(const std::filesystem::path& path);  // null on failure
  ~StdioFileSource() override;
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, std::size_t size) override;

 private:
  StdioFileSource() = default;
  void* file_ = nullptr;
  uint64_t size_ = 0;
};

// Receives an entry's plain bytes in order. A non-ok status stops the extraction and is returned.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual ArchiveStatus Write(std::span<const uint8_t> data) = 0;
};

struct ZipAesInfo {
  AesStrength strength = AesStrength::kAes256;
  uint16_t vendorVersion = 2;  // AE-1 or AE-2
};

struct ZipEntry {
  std::string name;        // as stored
  std::string path;        // checked, "\"-separated (see entry_path.h)
  bool isDirectory = false;
  uint16_t method = 0;     // compression method of the data (the real one for AES entries)
  uint16_t flags = 0;
  uint16_t versionMadeBy = 0;
  uint32_t crc32 = 0;
  uint64_t compressedSize = 0;    // bytes of entry data, including AES salt, verifier and code
  uint64_t uncompressedSize = 0;
  uint64_t localHeaderOffset = 0;
  uint16_t dosTime = 0;
  uint16_t dosDate = 0;
  uint32_t externalAttributes = 0;
  std::optional<uint64_t> fileTime;  // FILETIME (UTC) from an NTFS or extended-timestamp field
  std::optional<ZipAesInfo> aes;
  bool legacyEncrypted = false;   // traditional ZIP encryption: not supported

  bool IsEncrypted() const noexcept { return aes.has_value() || legacyEncrypted; }
  // Windows attributes for the listing: the DOS bits when the archive was made on a DOS-like host.
  uint32_t WindowsAttributes() const noexcept;
};

// Working memory of one extraction, kept by a caller that extracts many entries in a row so that
// each entry does not allocate (and fault in) fresh buffers.
struct ExtractBuffers {
  std::vector<uint8_t> input;
  std::vector<uint8_t> output;
};

struct ExtractOptions {
  CryptoProvider* crypto = nullptr;  // needed for AES entries
  std::string_view password;
  std::size_t bufferSize = 256 * 1024;
  ExtractBuffers* buffers = nullptr;  // optional, reused across calls; not shared between threads
};

class ZipReader {
 public:
  // Reads the central directory. An entry whose path is illegal makes the whole archive illegal
  // (kIllegalPath): a listing never offers a name that extraction would refuse.
  ArchiveStatus Open(RandomAccessSource& source);

  const std::vector<ZipEntry>& Entries() const noexcept { return entries_; }
  // Index of the last entry whose path matches (case-insensitively), "/" or "\" accepted.
  std::optional<std::size_t> Find(std::string_view path) const;

  // Streams one entry's plain data to sink, checking the local header, the sizes, the CRC and
  // (for AES) the password verifier and the authentication code. The sink has seen every byte
  // only when the result is ok; on failure the caller discards what it received.
  // Safe to call from several threads at once, each with its own source.
  ArchiveStatus Extract(const ZipEntry& entry, RandomAccessSource& source, ByteSink& sink,
                        const ExtractOptions& options) const;

 private:
  std::vector<ZipEntry> entries_;
  uint64_t centralDirectoryOffset_ = 0;
};

// Converts a DOS date and time (taken as UTC) to a FILETIME value.
uint64_t DosDateTimeToFileTime(uint16_t dosDate, uint16_t dosTime);

}  // namespace vantrel::archive
