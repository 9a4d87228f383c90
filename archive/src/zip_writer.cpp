/*
 * Builds a ZIP archive by appending entries to a file or a caller's output, then writing the
 * central directory at the end. Open creates State; AddFile, AddBytes and AddDirectory each route
 * through State::AddEntry. AddEntry writes a local header with placeholder CRC and sizes, streams
 * the data through WriteData with optional deflate and AES, patches the header in place and keeps
 * a CentralRecord. Finish turns those records into the central directory and end records, adding
 * ZIP64 fields where values exceed their 16- or 32-bit fields. A failure after an entry's header
 * is written latches State::failed, after which adds and Finish report errors.
 */
#include "vantrel/archive/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "vantrel/archive/entry_path.h"
#include "vantrel/archive/zip_reader.h"
#include "zip_format.h"

namespace vantrel::archive {

namespace {

using namespace zip;

// Size of the plain and packed buffers and of the stdio buffer for the output file.
constexpr std::size_t kChunkSize = 1024 * 1024;
// Version-needed values for plain, ZIP64 and AES entries; Finish also uses kVersionZip64 as the
// lowest made-by version.
constexpr uint16_t kVersionDefault = 20;
constexpr uint16_t kVersionZip64 = 45;
constexpr uint16_t kVersionAes = 51;

ArchiveStatus WriteError(std::string what) { return {ArchiveErrorCode::kWrite, std::move(what)}; }

// Tracks its own position, counting only bytes appended by Write; WriteAt seeks back to that
// position afterwards, so later appends continue at the end.
class FileZipOutput final : public ZipOutput {
 public:
  ~FileZipOutput() override {
    if (file_) std::fclose(file_);
  }
  bool OpenFile(const std::filesystem::path& path) {
    file_ = std::fopen(path.string().c_str(), "wb");
    if (file_) std::setvbuf(file_, nullptr, _IOFBF, kChunkSize);
    return file_ != nullptr;
  }
  bool Write(const void* data, std::size_t size) override {
    if (size == 0) return true;
    if (std::fwrite(data, 1, size, file_) != size) return false;
    position_ += size;
    return true;
  }
  bool WriteAt(uint64_t offset, const void* data, std::size_t size) override {
    return Seek(offset) && std::fwrite(data, 1, size, file_) == size && Seek(position_);
  }
  uint64_t Position() const override { return position_; }
  // Clears file_ so the destructor does not close the file a second time.
  bool Close() override {
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  // Uses 64-bit seek calls, so offsets past 2 GiB work where long is 32-bit.
  bool Seek(uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file_, static_cast<int64_t>(offset), SEEK_SET) == 0;
#else
    return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
  }
  std::FILE* file_ = nullptr;
  uint64_t position_ = 0;
};

// Holds both DOS fields and the FILETIME they decode to, so the NTFS extra field carries exactly
// the time the DOS fields show.
struct DosStamp {
  uint16_t date = 0;
  uint16_t time = 0;
  uint64_t fileTime = 0;
};

// Clamps each field into DOS range: the year to 1980 to 2107, and seconds are stored halved, so 59
// becomes 29 and reads back as 58. Year 0, month 0, day 0 therefore becomes 1980-01-01.
DosStamp StampOf(const DosDateTime& t) {
  DosStamp stamp;
  const unsigned year = std::clamp<unsigned>(t.year, 1980, 2107);
  stamp.date = static_cast<uint16_t>(((year - 1980) << 9) | (std::clamp<unsigned>(t.month, 1, 12) << 5) |
                                     std::clamp<unsigned>(t.day, 1, 31));
  stamp.time = static_cast<uint16_t>((std::min<unsigned>(t.hour, 23) << 11) | (std::min<unsigned>(t.minute, 59) << 5) |
                                     (std::min<unsigned>(t.second, 59) / 2));
  stamp.fileTime = DosDateTimeToFileTime(stamp.date, stamp.time);
  return stamp;
}

// Splits a system-clock time point into its calendar day and time of day, in whole seconds.
DosDateTime CalendarOf(std::chrono::system_clock::time_point when) {
  const auto days = std::chrono::floor<std::chrono::days>(when);
  const std::chrono::year_month_day ymd(days);
  const std::chrono::hh_mm_ss hms(std::chrono::floor<std::chrono::seconds>(when - days));
  return DosDateTime{static_cast<uint16_t>(static_cast<int>(ymd.year())), static_cast<uint8_t>(unsigned(ymd.month())),
                     static_cast<uint8_t>(unsigned(ymd.day())), static_cast<uint8_t>(hms.hours().count()),
                     static_cast<uint8_t>(hms.minutes().count()), static_cast<uint8_t>(hms.seconds().count())};
}

// Supplies an entry's plain bytes in order.
class ChunkReader {
 public:
  virtual ~ChunkReader() = default;
  // Fills up to buffer.size() bytes; 0 at the end; nullopt on a read error.
  virtual std::optional<std::size_t> Read(std::span<uint8_t> buffer) = 0;
};

class SpanChunkReader final : public ChunkReader {
 public:
  // Hands out the span piece by piece and returns 0 once pos_ reaches its size; the span must
  // outlive the reader.
  explicit SpanChunkReader(std::span<const uint8_t> data) : data_(data) {}
  std::optional<std::size_t> Read(std::span<uint8_t> buffer) override {
    const std::size_t n = std::min(buffer.size(), data_.size() - pos_);
    if (n) std::memcpy(buffer.data(), data_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::span<const uint8_t> data_;
  std::size_t pos_ = 0;
};

class FileChunkReader final : public ChunkReader {
 public:
  // Takes ownership of the file and closes it on destruction.
  explicit FileChunkReader(std::FILE* file) : file_(file) {}
  ~FileChunkReader() override { std::fclose(file_); }
  std::optional<std::size_t> Read(std::span<uint8_t> buffer) override {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file_);
    // A short read without the error flag is the end of the file; the following read returns 0,
    // which tells WriteData to finish.
    if (n < buffer.size() && std::ferror(file_)) return std::nullopt;
    return n;
  }

 private:
  std::FILE* file_;
};

// Decides from a file's first bytes whether deflating it is worth the reader's time.
bool LooksIncompressible(std::FILE* file, uint64_t size) {
  // Samples at most 256 KiB; files under 4096 bytes are always deflated. The sample is compressed
  // at level 1 and counts as incompressible when the result is at least 97% of its size: 100000
  // bytes packing to 98000 gives 9800000 >= 9700000, so the file is stored.
  constexpr std::size_t kSample = 256 * 1024;
  const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(size, kSample));
  if (want < 4096) return false;
  std::vector<uint8_t> sample(want);
  const std::size_t got = std::fread(sample.data(), 1, want, file);
  // Rewinds before checking the count, so the entry is always read from its first byte.
  std::rewind(file);
  if (got != want) return false;
  uLongf packedSize = compressBound(static_cast<uLong>(want));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, sample.data(), static_cast<uLong>(want), 1) != Z_OK) return false;
  return packedSize * 100 >= static_cast<uLongf>(want) * 97;
}

// Everything Finish needs for an entry's central header, filled by AddEntry and WriteData and kept
// in records in entry order.
struct CentralRecord {
  std::string name;
  uint16_t method = 0;  // as written: 99 for AES
  uint16_t flags = 0;
  uint16_t versionNeeded = kVersionDefault;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t uncompressedSize = 0;
  uint64_t offset = 0;
  DosStamp stamp;
  uint32_t externalAttributes = 0;
  std::string aesExtra;  // the 0x9901 field, when encrypted
};

// A 36-byte field: tag, length 32, four reserved bytes, attribute tag 1 of 24 bytes, then the same
// time as modification, access and creation time.
std::string NtfsExtra(uint64_t fileTime) {
  std::string extra;
  Put16(extra, kExtraNtfs);
  Put16(extra, 32);
  Put32(extra, 0);
  Put16(extra, 1);
  Put16(extra, 24);
  Put64(extra, fileTime);
  Put64(extra, fileTime);
  Put64(extra, fileTime);
  return extra;
}

}  // namespace

// Always succeeds; bytes_ grows by size.
bool MemoryZipOutput::Write(const void* data, std::size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
  return true;
}

// Only overwrites bytes already written and cannot extend the buffer; AddEntry's patches stay
// within its own header.
bool MemoryZipOutput::WriteAt(uint64_t offset, const void* data, std::size_t size) {
  if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
  std::memcpy(bytes_.data() + offset, data, size);
  return true;
}

// Lives from Open to Finish; ownedOutput is set only when the writer opened the file itself, and
// output points to whichever output is in use.
struct ZipWriter::State {
  std::unique_ptr<ZipOutput> ownedOutput;
  ZipOutput* output = nullptr;
  ZipWriterOptions options;
  std::vector<CentralRecord> records;
  std::vector<uint8_t> plain = std::vector<uint8_t>(kChunkSize);
  std::vector<uint8_t> packed = std::vector<uint8_t>(kChunkSize);
  // Once set, every AddEntry and Finish fails, since the output then holds a partial entry.
  bool failed = false;

  ArchiveStatus AddEntry(std::string_view entryName, bool directory, uint64_t size, ChunkReader* reader,
                         const ZipEntryOptions& entryOptions, std::optional<DosDateTime> ownTime);
  ArchiveStatus WriteData(CentralRecord& record, ChunkReader& reader, const ZipEntryOptions& entryOptions,
                          uint64_t expectedSize);
  ArchiveStatus Emit(const void* data, std::size_t size) {
    return output->Write(data, size) ? ArchiveStatus::Ok() : WriteError("cannot write the archive");
  }
};

ZipWriter::ZipWriter() = default;
ZipWriter::~ZipWriter() = default;

// Any previous state is replaced only after the file has opened.
ArchiveStatus ZipWriter::Open(const std::filesystem::path& archivePath, ZipWriterOptions options) {
  auto file = std::make_unique<FileZipOutput>();
  if (!file->OpenFile(archivePath)) return WriteError("cannot create " + archivePath.string());
  state_ = std::make_unique<State>();
  state_->ownedOutput = std::move(file);
  state_->output = state_->ownedOutput.get();
  state_->options = std::move(options);
  return ArchiveStatus::Ok();
}

// The caller keeps ownership of output, which must outlive the writer's use of it through Finish.
ArchiveStatus ZipWriter::Open(ZipOutput& output, ZipWriterOptions options) {
  state_ = std::make_unique<State>();
  state_->output = &output;
  state_->options = std::move(options);
  return ArchiveStatus::Ok();
}

std::size_t ZipWriter::EntryCount() const noexcept { return state_ ? state_->records.size() : 0; }

// Reads size and modification time before opening; an unreadable time falls back to the writer's
// other time sources.
ArchiveStatus ZipWriter::AddFile(const std::filesystem::path& sourcePath, std::string_view entryName,
                                 const ZipEntryOptions& entryOptions) {
  if (!state_) return {ArchiveErrorCode::kBadArgument, "writer not open"};
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(sourcePath, ec);
  if (ec) return {ArchiveErrorCode::kNotFound, "cannot read " + sourcePath.string() + ": " + ec.message()};
  std::optional<DosDateTime> ownTime;
  const auto written = std::filesystem::last_write_time(sourcePath, ec);
  if (!ec) ownTime = CalendarOf(std::chrono::file_clock::to_sys(written));
  std::FILE* file = std::fopen(sourcePath.string().c_str(), "rb");
  if (!file) return {ArchiveErrorCode::kNotFound, "cannot open " + sourcePath.string()};
  ZipEntryOptions options = entryOptions;
  // Storing is chosen only for unencrypted deflate entries that ask for it.
  if (options.method == ZipMethod::kDeflate && options.storeIfIncompressible && options.encryption == nullptr &&
      LooksIncompressible(file, size)) {
    options.method = ZipMethod::kStored;
  }
  FileChunkReader reader(file);
  auto status = state_->AddEntry(entryName, false, size, &reader, options, ownTime);
  // Appends the source path to every error except an illegal entry name, whose message already
  // names the entry.
  if (!status.IsOk() && status.Code() != ArchiveErrorCode::kIllegalPath) {
    return {status.Code(), status.Message() + " (" + sourcePath.string() + ")"};
  }
  return status;
}

ArchiveStatus ZipWriter::AddBytes(std::span<const uint8_t> data, std::string_view entryName,
                                  const ZipEntryOptions& entryOptions) {
  if (!state_) return {ArchiveErrorCode::kBadArgument, "writer not open"};
  SpanChunkReader reader(data);
  // Byte entries and directories take the current time as their own time.
  return state_->AddEntry(entryName, false, data.size(), &reader, entryOptions,
                          CalendarOf(std::chrono::system_clock::now()));
}

ArchiveStatus ZipWriter::AddDirectory(std::string_view entryName, const ZipEntryOptions& entryOptions) {
  if (!state_) return {ArchiveErrorCode::kBadArgument, "writer not open"};
  return state_->AddEntry(entryName, true, 0, nullptr, entryOptions, CalendarOf(std::chrono::system_clock::now()));
}

// The output must allow WriteAt over bytes already written, because the header is patched after
// the data. The record is kept for Finish only on success.
ArchiveStatus ZipWriter::State::AddEntry(std::string_view entryName, bool directory, uint64_t size,
                                         ChunkReader* reader, const ZipEntryOptions& entryOptions,
                                         std::optional<DosDateTime> ownTime) {
  if (failed) return WriteError("archive already failed");
  auto path = NormaliseEntryPath(entryName);
  if (!path) return {ArchiveErrorCode::kIllegalPath, "illegal entry name '" + std::string(entryName) + "'"};
  // Directories are never encrypted, even when the options ask for it.
  const ZipEncryption* encryption = directory ? nullptr : entryOptions.encryption;
  if (encryption && (!encryption->crypto || encryption->password.empty())) {
    return {ArchiveErrorCode::kBadArgument, "encryption needs a provider and a password"};
  }

  CentralRecord record;
  record.name = path->path;
  // Stored names use '/' separators, and a trailing '/' marks a directory.
  std::replace(record.name.begin(), record.name.end(), '\\', '/');
  if (directory) record.name += '/';
  // Time priority: the entry's option, the writer's fixed time, the source's own time, then a
  // default that StampOf clamps into range.
  const DosDateTime when = entryOptions.time ? *entryOptions.time
                           : options.fixedTime ? *options.fixedTime
                                               : ownTime.value_or(DosDateTime{});
  record.stamp = StampOf(when);
  // Bit 0x10 is the directory attribute: set for directories and cleared from the caller's
  // attributes for files.
  record.externalAttributes = directory ? 0x10 : (entryOptions.dosAttributes & ~uint32_t{0x10});
  const bool deflate = !directory && entryOptions.method == ZipMethod::kDeflate;
  record.offset = output->Position();
  record.uncompressedSize = size;

  // Whether the local header reserves ZIP64 sizes must be known before the data is compressed:
  // allow for deflate's worst-case growth and the encryption framing.
  const bool zip64 = options.forceZip64 || size + size / 1024 + 4096 >= k32BitMarker;
  if (zip64) record.versionNeeded = kVersionZip64;
  // realMethod is what the data actually uses; with encryption the header shows 99 and the real
  // method goes into the AES field.
  uint16_t realMethod = deflate ? kMethodDeflate : kMethodStored;
  record.method = realMethod;
  if (encryption) {
    record.flags |= kFlagEncrypted;
    record.method = kMethodAes;
    record.versionNeeded = kVersionAes;
    // Length 7: vendor version, 'A', 'E', strength byte and real method, the layout ParseExtras
    // reads back.
    Put16(record.aesExtra, kExtraAes);
    Put16(record.aesExtra, 7);
    Put16(record.aesExtra, encryption->vendorVersion);
    record.aesExtra += "AE";
    record.aesExtra += static_cast<char>(encryption->strength);
    Put16(record.aesExtra, realMethod);
  }

  std::string header;
  Put32(header, kLocalHeaderSignature);
  Put16(header, record.versionNeeded);
  Put16(header, record.flags);
  Put16(header, record.method);
  Put16(header, record.stamp.time);
  Put16(header, record.stamp.date);
  Put32(header, 0);  // CRC, filled in afterwards
  // With ZIP64 both size fields keep the marker, and the real sizes go into the extra field.
  Put32(header, zip64 ? k32BitMarker : 0);
  Put32(header, zip64 ? k32BitMarker : 0);
  std::string extra;
  std::size_t zip64SizesAt = 0;
  if (zip64) {
    Put16(extra, kExtraZip64);
    Put16(extra, 16);
    // Offset of the two 8-byte sizes inside the local header: 26 bytes written so far, 4 bytes of
    // name and extra lengths still to come, the name, and this field's 4-byte tag and length.
    zip64SizesAt = header.size() + 4 + record.name.size() + extra.size();
    Put64(extra, 0);
    Put64(extra, 0);
  }
  extra += NtfsExtra(record.stamp.fileTime);
  extra += record.aesExtra;
  Put16(header, static_cast<uint16_t>(record.name.size()));
  Put16(header, static_cast<uint16_t>(extra.size()));
  header += record.name;
  header += extra;
  // The comma expression latches failed and returns the status.
  if (auto s = Emit(header.data(), header.size()); !s.IsOk()) return failed = true, s;

  if (!directory) {
    if (auto s = WriteData(record, *reader, entryOptions, size); !s.IsOk()) return failed = true, s;
  }
  // Deflate or encryption may grow data past what the margin allowed; without ZIP64 fields such
  // sizes cannot be stored.
  if (!zip64 && (record.compressedSize >= k32BitMarker || record.uncompressedSize >= k32BitMarker)) {
    failed = true;
    return WriteError("entry '" + record.name + "' outgrew its header");
  }

  std::string patch;
  Put32(patch, record.crc);
  if (!zip64) {
    Put32(patch, static_cast<uint32_t>(record.compressedSize));
    Put32(patch, static_cast<uint32_t>(record.uncompressedSize));
  }
  // Offset 14 is the CRC, followed by the 32-bit compressed and uncompressed sizes, which are
  // patched only for non-ZIP64 entries.
  bool patched = output->WriteAt(record.offset + 14, patch.data(), patch.size());
  if (zip64) {
    std::string sizes;
    // Uncompressed before compressed, the order of the ZIP64 field.
    Put64(sizes, record.uncompressedSize);
    Put64(sizes, record.compressedSize);
    patched = patched && output->WriteAt(record.offset + zip64SizesAt, sizes.data(), sizes.size());
  }
  if (!patched) return failed = true, WriteError("cannot write the archive");
  records.push_back(std::move(record));
  return ArchiveStatus::Ok();
}

// Every byte written, including salt, verifier and authentication code, counts towards the
// compressed size, while the CRC covers the plain bytes.
ArchiveStatus ZipWriter::State::WriteData(CentralRecord& record, ChunkReader& reader,
                                          const ZipEntryOptions& entryOptions, uint64_t expectedSize) {
  const ZipEncryption* encryption = entryOptions.encryption;
  std::unique_ptr<WinZipAesStream> aes;
  uint64_t written = 0;
  if (encryption) {
    std::vector<uint8_t> salt(AesSaltLength(encryption->strength));
    std::array<uint8_t, kAesVerifierLength> verifier{};
    if (!encryption->crypto->Random(salt)) return WriteError("cannot make a salt");
    aes = WinZipAesStream::Create(*encryption->crypto, encryption->strength, encryption->password, salt,
                                  WinZipAesStream::Direction::kEncrypt, verifier);
    if (!aes) return WriteError("cannot derive the encryption key");
    // Salt and password verifier precede the encrypted data.
    salt.insert(salt.end(), verifier.begin(), verifier.end());
    if (auto s = Emit(salt.data(), salt.size()); !s.IsOk()) return s;
    written += salt.size();
  }
  // Encrypts in place, so the buffer passed in is overwritten.
  auto emitPacked = [&](uint8_t* data, std::size_t size) {
    if (aes && !aes->Transform({data, size})) return WriteError("encryption failed");
    written += size;
    return Emit(data, size);
  };

  const bool useDeflate = entryOptions.method == ZipMethod::kDeflate;
  z_stream z{};
  // Negative window bits give raw deflate without the zlib header and trailer; the level is
  // clamped, so 0 becomes 1.
  if (useDeflate && deflateInit2(&z, std::clamp(entryOptions.level, 1, 9), Z_DEFLATED, -MAX_WBITS, 8,
                              Z_DEFAULT_STRATEGY) != Z_OK) {
    return WriteError("cannot start deflate");
  }
  // Ends the deflate stream on every return path, including errors.
  struct DeflateEnd {
    z_stream* z;
    ~DeflateEnd() {
      if (z) deflateEnd(z);
    }
  } deflateEnd{useDeflate ? &z : nullptr};

  uLong crc = crc32(0, nullptr, 0);
  uint64_t consumed = 0;
  for (;;) {
    // Each pass reads up to 1 MiB; the pass that returns 0 is the last and finishes the stream.
    auto n = reader.Read(plain);
    if (!n) return {ArchiveErrorCode::kNotFound, "read error"};
    consumed += *n;
    // The ZIP64 choice was made from expectedSize, so a source that changes size is an error:
    // growth as soon as it is seen, shrinking after the end.
    if (consumed > expectedSize) return WriteError("source grew while it was read");
    crc = crc32(crc, plain.data(), static_cast<uInt>(*n));
    const bool last = *n == 0;
    if (!useDeflate) {
      if (last) break;
      if (auto s = emitPacked(plain.data(), *n); !s.IsOk()) return s;
      continue;
    }
    z.next_in = plain.data();
    z.avail_in = static_cast<uInt>(*n);
    int rc;
    do {
      z.next_out = packed.data();
      z.avail_out = static_cast<uInt>(packed.size());
      rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) return WriteError("deflate failed");
      const std::size_t produced = packed.size() - z.avail_out;
      if (produced) {
        if (auto s = emitPacked(packed.data(), produced); !s.IsOk()) return s;
      }
    } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
    if (last) break;
  }
  if (consumed != expectedSize) return WriteError("source shrank while it was read");

  if (aes) {
    std::array<uint8_t, kAesAuthCodeLength> code{};
    if (!aes->Finish(code)) return WriteError("encryption failed");
    if (auto s = Emit(code.data(), code.size()); !s.IsOk()) return s;
    written += code.size();
  }
  // For AES entries this includes salt, verifier and authentication code.
  record.compressedSize = written;
  // AE-2 leaves the CRC out: the authentication code covers the data.
  record.crc = (encryption && encryption->vendorVersion == 2) ? 0 : static_cast<uint32_t>(crc);
  return ArchiveStatus::Ok();
}

// Writes one central header per record in entry order, then the ZIP64 end record and locator when
// needed, then the 32-bit end record; it then closes the output and drops the state, so later add
// calls report the writer as not open. forceZip64 marks every field.
ArchiveStatus ZipWriter::Finish() {
  if (!state_) return {ArchiveErrorCode::kBadArgument, "writer not open"};
  State& st = *state_;
  if (st.failed) return WriteError("archive already failed");
  const bool force = st.options.forceZip64;
  const uint64_t directoryOffset = st.output->Position();
  for (const CentralRecord& r : st.records) {
    const bool bigUnpacked = force || r.uncompressedSize >= k32BitMarker;
    const bool bigPacked = force || r.compressedSize >= k32BitMarker;
    const bool bigOffset = force || r.offset >= k32BitMarker;
    std::string extra;
    if (bigUnpacked || bigPacked || bigOffset) {
      Put16(extra, kExtraZip64);
      // Eight bytes per marked field in the fixed order uncompressed, compressed, offset; with
      // only the offset large the length is 8.
      Put16(extra, static_cast<uint16_t>(8 * (bigUnpacked + bigPacked + bigOffset)));
      if (bigUnpacked) Put64(extra, r.uncompressedSize);
      if (bigPacked) Put64(extra, r.compressedSize);
      if (bigOffset) Put64(extra, r.offset);
    }
    extra += NtfsExtra(r.stamp.fileTime);
    extra += r.aesExtra;
    std::string h;
    Put32(h, kCentralHeaderSignature);
    // Made-by: DOS host in the high byte, and a version of at least 45 in the low byte.
    Put16(h, static_cast<uint16_t>((kHostDos << 8) | std::max(r.versionNeeded, kVersionZip64)));
    Put16(h, r.versionNeeded);
    Put16(h, r.flags);
    Put16(h, r.method);
    Put16(h, r.stamp.time);
    Put16(h, r.stamp.date);
    Put32(h, r.crc);
    Put32(h, bigPacked ? k32BitMarker : static_cast<uint32_t>(r.compressedSize));
    Put32(h, bigUnpacked ? k32BitMarker : static_cast<uint32_t>(r.uncompressedSize));
    Put16(h, static_cast<uint16_t>(r.name.size()));
    Put16(h, static_cast<uint16_t>(extra.size()));
    Put16(h, 0);  // comment
    Put16(h, 0);  // disk
    Put16(h, 0);  // internal attributes
    Put32(h, r.externalAttributes);
    Put32(h, bigOffset ? k32BitMarker : static_cast<uint32_t>(r.offset));
    h += r.name;
    h += extra;
    if (auto s = st.Emit(h.data(), h.size()); !s.IsOk()) return s;
  }
  // The directory size is measured from output positions rather than summed.
  const uint64_t directoryEnd = st.output->Position();
  const uint64_t directorySize = directoryEnd - directoryOffset;
  const uint64_t count = st.records.size();
  const bool bigCount = force || count >= k16BitMarker;
  const bool bigSize = force || directorySize >= k32BitMarker;
  const bool bigOffset = force || directoryOffset >= k32BitMarker;
  std::string tail;
  if (bigCount || bigSize || bigOffset) {
    Put32(tail, kZip64EndSignature);
    // The size excludes the 12 bytes of signature and size field: 56 - 12 = 44.
    Put64(tail, kZip64EndSize - 12);
    Put16(tail, kVersionZip64);
    Put16(tail, kVersionZip64);
    Put32(tail, 0);
    Put32(tail, 0);
    Put64(tail, count);
    Put64(tail, count);
    Put64(tail, directorySize);
    Put64(tail, directoryOffset);
    Put32(tail, kZip64LocatorSignature);
    Put32(tail, 0);
    // The ZIP64 end record starts right after the directory, so directoryEnd is its offset; the
    // total disk count is 1.
    Put64(tail, directoryEnd);
    Put32(tail, 1);
  }
  Put32(tail, kEndSignature);
  Put16(tail, 0);
  Put16(tail, 0);
  // A field at its marker sends the reader to the ZIP64 record.
  Put16(tail, bigCount ? k16BitMarker : static_cast<uint16_t>(count));
  Put16(tail, bigCount ? k16BitMarker : static_cast<uint16_t>(count));
  Put32(tail, bigSize ? k32BitMarker : static_cast<uint32_t>(directorySize));
  Put32(tail, bigOffset ? k32BitMarker : static_cast<uint32_t>(directoryOffset));
  Put16(tail, 0);
  if (auto s = st.Emit(tail.data(), tail.size()); !s.IsOk()) return s;
  if (!st.output->Close()) return WriteError("cannot close the archive");
  state_.reset();
  return ArchiveStatus::Ok();
}

}  // namespace vantrel::archive
