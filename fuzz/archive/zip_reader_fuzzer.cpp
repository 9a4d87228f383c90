// Feeds arbitrary bytes to the portable ZIP reader: open, look every entry up by its path, and
// extract each one into a bounded sink. AES entries go through stand-in primitives that a seed
// generator can reproduce (zero key material, identity cipher, zero MAC), so the framing code is
// reached without real cryptography.

#include <cstddef>
#include <cstdint>

#include "vantrel/archive/zip_reader.h"

namespace {

using namespace vantrel::archive;

class StandInCrypto final : public CryptoProvider {
 public:
  bool DerivePbkdf2Sha1(std::string_view, std::span<const uint8_t>, unsigned, std::span<uint8_t> out) override {
    for (auto& b : out) b = 0;
    return true;
  }
  std::unique_ptr<AesBlockCipher> NewAes(std::span<const uint8_t>) override {
    struct Identity : AesBlockCipher {
      bool EncryptBlocks(const uint8_t* in, uint8_t* out, std::size_t n) override {
        for (std::size_t i = 0; i < n * 16; ++i) out[i] = in[i];
        return true;
      }
    };
    return std::make_unique<Identity>();
  }
  std::unique_ptr<HmacSha1> NewHmacSha1(std::span<const uint8_t>) override {
    struct Zero : HmacSha1 {
      bool Update(std::span<const uint8_t>) override { return true; }
      bool Finish(std::array<uint8_t, 20>& mac) override {
        mac.fill(0);
        return true;
      }
    };
    return std::make_unique<Zero>();
  }
  bool Random(std::span<uint8_t> out) override { return false; }
};

// Stops an entry after 4 MiB so that a tiny input cannot keep one run busy for long.
class BoundedSink final : public ByteSink {
 public:
  ArchiveStatus Write(std::span<const uint8_t> data) override {
    total_ += data.size();
    if (total_ > (4u << 20)) return {ArchiveErrorCode::kCancelled, "enough"};
    return ArchiveStatus::Ok();
  }

 private:
  std::size_t total_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  MemorySource source({data, size});
  ZipReader reader;
  if (!reader.Open(source).IsOk()) return 0;
  StandInCrypto crypto;
  ExtractOptions options;
  options.crypto = &crypto;
  options.password = "pw";
  options.bufferSize = 4096;
  std::size_t n = 0;
  for (const ZipEntry& entry : reader.Entries()) {
    if (++n > 64) break;
    (void)reader.Find(entry.path);
    BoundedSink sink;
    (void)reader.Extract(entry, source, sink, options);
  }
  return 0;
}
