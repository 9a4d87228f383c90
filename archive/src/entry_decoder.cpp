/*
 * Decodes one ZIP entry's data: for an AES entry it reads the salt, checks the password verifier
 * and strips the framing. It then streams the payload through fixed buffers, decrypting each chunk
 * in place and either inflating raw deflate or copying stored bytes. The plain bytes reach the
 * sink through CheckedOutput, which counts them and keeps a running CRC. Size, CRC and
 * authentication code are compared only after the whole payload is read, so the sink has already
 * received bytes from an entry that may still fail.
 */
#include "entry_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "zip_format.h"

namespace vantrel::archive {
namespace {

ArchiveStatus Corrupt(std::string what) { return {ArchiveErrorCode::kCorrupt, std::move(what)}; }

class Inflater {
 public:
  // Negative window bits make zlib expect raw deflate with no zlib header or trailer, the form ZIP
  // entry data takes.
  Inflater() { ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ok_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  bool IsOk() const { return ok_; }
  z_stream& Stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

// Bytes handed to the sink: counted and checksummed on the way.
class CheckedOutput {
 public:
  CheckedOutput(ByteSink& sink, uint64_t expectedSize) : sink_(sink), expectedSize_(expectedSize) {}

  ArchiveStatus Write(const uint8_t* data, std::size_t size) {
    // Comparing with the remainder rather than written_ + size cannot overflow, because written_
    // never passes expectedSize_; e.g. expected 100, written 90, size 20 is refused before
    // anything reaches the sink.
    if (size > expectedSize_ - written_) return Corrupt("more data than the recorded size");
    written_ += size;
    // zlib takes 32-bit lengths; buffers here are far smaller.
    crc_ = crc32(crc_, data, static_cast<uInt>(size));
    return sink_.Write({data, size});
  }
  uint64_t Written() const { return written_; }
  uint32_t Crc() const { return static_cast<uint32_t>(crc_); }

 private:
  ByteSink& sink_;
  uint64_t expectedSize_;
  uint64_t written_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
};

}  // namespace

ArchiveStatus EntryDecoder::Run(uint64_t dataOffset) {
  uint64_t payloadOffset = dataOffset;
  uint64_t payloadSize = entry_.compressedSize;

  std::unique_ptr<WinZipAesStream> aes;
  if (entry_.aes) {
    const std::size_t saltLength = AesSaltLength(entry_.aes->strength);
    // For AES-256 the minimum is 16 salt + 2 verifier + 10 code = 28 bytes.
    if (payloadSize < saltLength + kAesVerifierLength + kAesAuthCodeLength) {
      return Corrupt("encrypted data shorter than its framing");
    }
    // 16 is the longest salt (AES-256), so this array fits salt and verifier for every strength.
    uint8_t header[16 + kAesVerifierLength];
    if (!source_.ReadAt(payloadOffset, header, saltLength + kAesVerifierLength)) return Corrupt("cannot read salt");
    std::array<uint8_t, kAesVerifierLength> verifier{};
    aes = WinZipAesStream::Create(*options_.crypto, entry_.aes->strength, options_.password,
                                  {header, saltLength}, WinZipAesStream::Direction::kDecrypt, verifier);
    if (!aes) return {ArchiveErrorCode::kUnsupported, "key derivation failed"};
    if (verifier[0] != header[saltLength] || verifier[1] != header[saltLength + 1]) {
      return {ArchiveErrorCode::kUnsupported, "wrong password"};
    }
    payloadOffset += saltLength + kAesVerifierLength;
    // Leaves only the ciphertext; e.g. AES-256 with compressedSize 128 starts 18 bytes in and
    // spans 100 bytes, with the 10-byte code read after it at the end.
    payloadSize -= saltLength + kAesVerifierLength + kAesAuthCodeLength;
  }

  bool deflated = entry_.method == zip::kMethodDeflate;
  // Some writers mark an empty file as deflated with no data at all.
  if (deflated && payloadSize == 0 && entry_.uncompressedSize == 0) deflated = false;
  if (!deflated && payloadSize != entry_.uncompressedSize) return Corrupt("stored sizes disagree");

  const std::size_t bufferSize = std::max<std::size_t>(options_.bufferSize, 4096);
  // Buffers are sized by the options, never by the recorded sizes beyond that.
  ExtractBuffers localBuffers;
  ExtractBuffers& buffers = options_.buffers ? *options_.buffers : localBuffers;
  std::vector<uint8_t>& input = buffers.input;
  std::vector<uint8_t>& output = buffers.output;
  // The input buffer is never larger than the payload; e.g. a 1000-byte payload gets a 1000-byte
  // buffer rather than 256 KiB. The floor of 1 keeps it non-empty for an empty payload.
  const std::size_t inputSize =
      static_cast<std::size_t>(std::min<uint64_t>(bufferSize, std::max<uint64_t>(payloadSize, 1)));
  if (input.size() < inputSize) input.resize(inputSize);
  if (deflated && output.size() < bufferSize) output.resize(bufferSize);
  Inflater inflater;
  if (deflated && !inflater.IsOk()) return {ArchiveErrorCode::kCorrupt, "cannot start inflate"};

  CheckedOutput out(sink_, entry_.uncompressedSize);
  // Stored data has no end marker, so only deflate must reach Z_STREAM_END.
  bool streamEnded = !deflated;
  uint64_t remaining = payloadSize;
  uint64_t readOffset = payloadOffset;
  while (remaining > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(inputSize, remaining));
    if (!source_.ReadAt(readOffset, input.data(), chunk)) return Corrupt("entry data truncated");
    readOffset += chunk;
    remaining -= chunk;
    // Decryption comes before inflate because AES wraps the compressed bytes.
    if (aes && !aes->Transform({input.data(), chunk})) return {ArchiveErrorCode::kUnsupported, "decryption failed"};

    if (!deflated) {
      if (auto s = out.Write(input.data(), chunk); !s.IsOk()) return s;
      continue;
    }
    // Another chunk after Z_STREAM_END means the payload holds bytes the stream did not use.
    if (streamEnded) return Corrupt("data after the end of the deflate stream");
    z_stream& z = inflater.Stream();
    z.next_in = input.data();
    z.avail_in = static_cast<uInt>(chunk);
    do {
      z.next_out = output.data();
      z.avail_out = static_cast<uInt>(output.size());
      const int rc = inflate(&z, Z_NO_FLUSH);
      // Z_BUF_ERROR only means no progress was possible, so it is not treated as damage here.
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return Corrupt("bad deflate data");
      const std::size_t produced = output.size() - z.avail_out;
      if (produced > 0) {
        if (auto s = out.Write(output.data(), produced); !s.IsOk()) return s;
      }
      if (rc == Z_STREAM_END) {
        streamEnded = true;
        if (z.avail_in != 0) return Corrupt("data after the end of the deflate stream");
        break;
      }
      // Looping while the output filled up drains output that inflate still holds even when the
      // input is used up.
      if (rc == Z_BUF_ERROR && produced == 0) break;  // needs more input
    } while (z.avail_in > 0 || z.avail_out == 0);
  }
  if (!streamEnded) return Corrupt("deflate stream truncated");
  if (out.Written() != entry_.uncompressedSize) return Corrupt("size mismatch");
  // AE-2 stores a zero CRC, so for it only the size and the authentication code vouch for the
  // data.
  const bool crcKept = !entry_.aes || entry_.aes->vendorVersion != 2;
  if (crcKept && out.Crc() != entry_.crc32) return Corrupt("CRC mismatch");

  if (aes) {
    std::array<uint8_t, kAesAuthCodeLength> expected{};
    uint8_t stored[kAesAuthCodeLength];
    if (!aes->Finish(expected)) return {ArchiveErrorCode::kUnsupported, "decryption failed"};
    // The code sits directly after the ciphertext.
    if (!source_.ReadAt(payloadOffset + payloadSize, stored, sizeof(stored))) return Corrupt("cannot read the authentication code");
    if (!std::equal(expected.begin(), expected.end(), stored)) return Corrupt("authentication code mismatch");
  }
  return ArchiveStatus::Ok();
}

}  // namespace vantrel::archive
