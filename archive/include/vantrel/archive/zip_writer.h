#pragma once
// Writes ZIP archives: stored or deflated entries, ZIP64 records where sizes, offsets or the entry
// count need them, optional WinZip AES when the caller supplies the cryptography. Data is streamed
// through fixed buffers, so memory stays flat whatever the size of the files. With a fixed time
// the output depends only on the inputs and the order they were added in.
//
//   ZipWriterOptions options;
//   options.fixedTime = DosDateTime{2020, 1, 1, 0, 0, 0};
//   ZipWriter writer;
//   if (auto s = writer.Open("setup.res", options); !s.IsOk()) ...
//   auto s = writer.AddFile("/src/dialogs/welcome.dfm", "dialogs/welcome.dfm");
//   ...
//   auto s = writer.Finish();   // writes the central directory; nothing is usable before this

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

enum class ZipMethod : uint16_t { kStored = 0, kDeflate = 8 };

// A calendar time (UTC) as stored in the archive: two-second resolution, years 1980-2107.
struct DosDateTime {
  uint16_t year = 1980;
  uint8_t month = 1;
  uint8_t day = 1;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
};

struct ZipWriterOptions {
  // Time stamped on every entry. When empty, files added from disk carry their own modification
  // time and byte entries the time of the call.
  std::optional<DosDateTime> fixedTime;
  // Writes ZIP64 records for every entry and the end of the archive even when the values fit in
  // 32 bits (the reader must accept both forms; tests use this to reach the ZIP64 paths).
  bool forceZip64 = false;
};

struct ZipEncryption {
  CryptoProvider* crypto = nullptr;  // not owned; must outlive the writer
  std::string password;
  AesStrength strength = AesStrength::kAes256;
  uint16_t vendorVersion = 2;  // 1 = AE-1 (CRC kept), 2 = AE-2 (CRC zero)
};

struct ZipEntryOptions {
  ZipMethod method = ZipMethod::kDeflate;
  int level = 6;                          // deflate level 1..9
  // Deflate only when it pays: a file whose first 256 KiB shrink by less than 3% (media, archives,
  // random data) is stored instead, so the reader copies it rather than inflating it.
  bool storeIfIncompressible = false;
  uint32_t dosAttributes = 0;             // FILE_ATTRIBUTE_* bits kept in the external attributes
  std::optional<DosDateTime> time;        // overrides the writer's fixed time for this entry
  const ZipEncryption* encryption = nullptr;  // not owned
};

// Where the archive bytes go. The writer goes back to fill in sizes after each entry's data.
class ZipOutput {
 public:
  virtual ~ZipOutput() = default;
  [[nodiscard]] virtual bool Write(const void* data, std::size_t size) = 0;
  [[nodiscard]] virtual bool WriteAt(uint64_t offset, const void* data, std::size_t size) = 0;
  virtual uint64_t Position() const = 0;
  [[nodiscard]] virtual bool Close() = 0;
};

// Collects the archive in memory (tests, small archives).
class MemoryZipOutput final : public ZipOutput {
 public:
  bool Write(const void* data, std::size_t size) override;
  bool WriteAt(uint64_t offset, const void* data, std::size_t size) override;
  uint64_t Position() const override { return bytes_.size(); }
  bool Close() override { return true; }
  const std::vector<uint8_t>& Bytes() const noexcept { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class ZipWriter {
 public:
  ZipWriter();
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Creates (or truncates) the archive file.
  ArchiveStatus Open(const std::filesystem::path& archivePath, ZipWriterOptions options = {});
  // Writes into a caller-owned output (not owned; must outlive the writer).
  ArchiveStatus Open(ZipOutput& output, ZipWriterOptions options = {});

  // Entry names use "/" or "\" between parts; they must be relative and must not climb out.
  ArchiveStatus AddFile(const std::filesystem::path& sourcePath, std::string_view entryName,
                        const ZipEntryOptions& entryOptions = {});
  ArchiveStatus AddBytes(std::span<const uint8_t> data, std::string_view entryName,
                         const ZipEntryOptions& entryOptions = {});
  // A folder entry (stored with a trailing "/"), for empty folders.
  ArchiveStatus AddDirectory(std::string_view entryName, const ZipEntryOptions& entryOptions = {});

  // Writes the central directory and closes the output. The writer cannot be used afterwards.
  ArchiveStatus Finish();

  std::size_t EntryCount() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vantrel::archive
