// The reader against damaged and hostile archives: every byte flipped, truncation, lying sizes and
// counts, ZIP64 records, path traversal, unsupported methods, and the AES framing through a
// stand-in cipher (the real one is tested against the system's cryptography on Windows).

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "zip_test_support.h"

namespace vantrel::archive {
namespace {

using testing::BuildArchive;
using testing::FindRecord;
using testing::Item;
using testing::MakeData;
using testing::Read32;
using testing::VectorSink;
using testing::Write16;
using testing::Write32;

// The ZIP record signatures that open central directory headers, local file headers and the
// end-of-central-directory record.
constexpr uint32_t kCentral = 0x02014b50;
constexpr uint32_t kLocal = 0x04034b50;
constexpr uint32_t kEnd = 0x06054b50;

// Result of reading an archive: the Open status, then one extract status and one byte vector per
// entry, in directory order. Both vectors stay empty when Open fails.
struct Outcome {
  ArchiveStatus open;
  std::vector<ArchiveStatus> extracts;
  std::vector<std::vector<uint8_t>> data;
};

// Opens the bytes from memory and extracts every entry into its own sink. It goes on after a
// failed entry and keeps whatever bytes the sink received, so tests can check both the error and
// how much came out before it.
Outcome ReadAll(const std::vector<uint8_t>& bytes, CryptoProvider* crypto = nullptr, std::string_view password = {}) {
  Outcome outcome;
  MemorySource source(bytes);
  ZipReader reader;
  outcome.open = reader.Open(source);
  if (!outcome.open.IsOk()) return outcome;
  for (const ZipEntry& entry : reader.Entries()) {
    VectorSink sink;
    ExtractOptions options;
    options.crypto = crypto;
    options.password = password;
    outcome.extracts.push_back(reader.Extract(entry, source, sink, options));
    outcome.data.push_back(std::move(sink.bytes));
  }
  return outcome;
}

std::vector<Item> SmallItems() {
  // One file with the default method, one stored file in a sub-folder, and a directory entry, so
  // damage reaches each record shape.
  return {{"a.txt", MakeData(3000, true)}, {"dir/b.bin", MakeData(700, false), ZipMethod::kStored}, {"c/", {}, ZipMethod::kStored, true}};
}

TEST(ZipReaderDamage, NoFlippedByteYieldsWrongDataAsSuccess) {
  std::printf("seed %u\n", testing::kSeed);
  const auto items = SmallItems();
  // Each archive is tried plain and with forced ZIP64, because the same byte position falls in
  // different fields in each layout.
  for (bool force : {false, true}) {
    ZipWriterOptions options;
    options.forceZip64 = force;
    const auto good = BuildArchive(items, options);
    ASSERT_FALSE(good.empty());
    for (std::size_t at = 0; at < good.size(); ++at) {
      auto bad = good;
      // 0x5A is nonzero, so the byte always differs from the original.
      bad[at] ^= 0x5A;
      const Outcome outcome = ReadAll(bad);
      // A flip that Open rejects counts as a pass; only archives that open are checked further.
      if (!outcome.open.IsOk()) continue;
      // Only metadata may change without an error; whatever extracts must be the original bytes.
      for (std::size_t i = 0; i < outcome.extracts.size() && i < items.size(); ++i) {
        if (outcome.extracts[i].IsOk()) {
          EXPECT_EQ(outcome.data[i], items[i].data) << "flip at " << at << " entry " << i << " forceZip64=" << force;
        }
      }
    }
  }
}

TEST(ZipReaderDamage, EveryTruncationFailsToOpen) {
  const auto good = BuildArchive(SmallItems());
  // Every proper prefix, from empty to one byte short of the whole archive, must fail to open.
  for (std::size_t length = 0; length < good.size(); ++length) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + length);
    const Outcome outcome = ReadAll(cut);
    EXPECT_FALSE(outcome.open.IsOk()) << "length " << length;
  }
}

TEST(ZipReaderDamage, TruncatedEntryDataIsCorrupt) {
  // Keep the directory but cut the data of the first entry short by moving the directory offset.
  auto bytes = BuildArchive({{"a.bin", MakeData(5000, false), ZipMethod::kStored}});
  const std::size_t central = FindRecord(bytes, kCentral);
  // Central +20 and +24 hold the packed and unpacked sizes. 100000 is more than the whole archive,
  // which holds 5000 data bytes plus headers, so Open must report Corrupt.
  Write32(bytes, central + 20, 100000);  // packed size past the directory
  Write32(bytes, central + 24, 100000);
  EXPECT_EQ(ReadAll(bytes).open.Code(), ArchiveErrorCode::kCorrupt);
}

// One targeted piece of damage: the patch, the code Open must return, and the code extracting
// entry 0 must return when Open succeeds.
struct Mutation {
  const char* label;
  void (*apply)(std::vector<uint8_t>&);
  ArchiveErrorCode openCode;     // expected from Open
  ArchiveErrorCode extractCode;  // expected from extracting entry 0 when Open succeeds
};

// End record: +4 disk number, +8 and +10 entry counts, +16 directory offset. Central header: +8
// flags (bit 0 marks encryption), +10 method, +16 CRC, +24 unpacked size, +46 name. Local header
// at 0: +6 flags, +8 method, +30 name. Every case given {} as its extract code expects Open to
// fail, so that code is never compared.
const Mutation kMutations[] = {
    {"not a zip", [](auto& b) { std::fill(b.begin(), b.end(), 'x'); }, ArchiveErrorCode::kUnsupported, {}},
    {"bad central signature", [](auto& b) { Write32(b, FindRecord(b, kCentral), 0x12345678); }, ArchiveErrorCode::kCorrupt, {}},
    {"bad local signature", [](auto& b) { Write32(b, 0, 0x12345678); }, ArchiveErrorCode::kNone, ArchiveErrorCode::kCorrupt},
    {"directory offset past end", [](auto& b) { Write32(b, FindRecord(b, kEnd) + 16, 0x7FFFFFF0); }, ArchiveErrorCode::kCorrupt, {}},
    {"entry count huge", [](auto& b) { Write16(b, FindRecord(b, kEnd) + 8, 0xFFFE); Write16(b, FindRecord(b, kEnd) + 10, 0xFFFE); },
     ArchiveErrorCode::kCorrupt, {}},
    {"ZIP64 marker without locator", [](auto& b) { Write32(b, FindRecord(b, kEnd) + 16, 0xFFFFFFFF); }, ArchiveErrorCode::kCorrupt, {}},
    {"ZIP64 size marker without field", [](auto& b) { Write32(b, FindRecord(b, kCentral) + 24, 0xFFFFFFFF); },
     ArchiveErrorCode::kCorrupt, {}},
    {"multi-disk", [](auto& b) { Write16(b, FindRecord(b, kEnd) + 4, 1); }, ArchiveErrorCode::kUnsupported, {}},
    {"unpacked size larger", [](auto& b) { Write32(b, FindRecord(b, kCentral) + 24, 3001); }, ArchiveErrorCode::kNone,
     ArchiveErrorCode::kCorrupt},
    {"unpacked size smaller", [](auto& b) { Write32(b, FindRecord(b, kCentral) + 24, 2999); }, ArchiveErrorCode::kNone,
     ArchiveErrorCode::kCorrupt},
    {"unpacked size huge", [](auto& b) { Write32(b, FindRecord(b, kCentral) + 24, 0xFFFFFFF0); }, ArchiveErrorCode::kNone,
     ArchiveErrorCode::kCorrupt},
    {"bad CRC", [](auto& b) { Write32(b, FindRecord(b, kCentral) + 16, Read32(b, FindRecord(b, kCentral) + 16) ^ 1); },
     ArchiveErrorCode::kNone, ArchiveErrorCode::kCorrupt},
    {"unsupported method", [](auto& b) { Write16(b, FindRecord(b, kCentral) + 10, 14); Write16(b, 8, 14); },
     ArchiveErrorCode::kNone, ArchiveErrorCode::kUnsupported},
    {"traditional encryption", [](auto& b) { Write16(b, FindRecord(b, kCentral) + 8, 1); Write16(b, 6, 1); },
     ArchiveErrorCode::kNone, ArchiveErrorCode::kUnsupported},
    {"local name differs", [](auto& b) { b[30] = 'z'; }, ArchiveErrorCode::kNone, ArchiveErrorCode::kCorrupt},
    {"local method differs", [](auto& b) { Write16(b, 8, 0); }, ArchiveErrorCode::kNone, ArchiveErrorCode::kCorrupt},
    {"traversal in directory", [](auto& b) { std::copy_n("../a.t", 5, b.begin() + FindRecord(b, kCentral) + 46); },
     ArchiveErrorCode::kIllegalPath, {}},
    {"drive in directory", [](auto& b) { std::copy_n("C:/.t", 5, b.begin() + FindRecord(b, kCentral) + 46); },
     ArchiveErrorCode::kIllegalPath, {}},
};

// A single 3000-byte entry, so the 2999 and 3001 size mutations are off by exactly one, and entry
// 0's local header starts at offset 0.
TEST(ZipReaderDamage, MutatedFieldsGiveTheirErrors) {
  const auto good = BuildArchive({{"a.txt", MakeData(3000, true)}});
  for (const Mutation& m : kMutations) {
    auto bytes = good;
    m.apply(bytes);
    const Outcome outcome = ReadAll(bytes);
    EXPECT_EQ(outcome.open.Code(), m.openCode) << m.label << ": " << outcome.open.Message();
    if (outcome.open.IsOk()) {
      ASSERT_EQ(outcome.extracts.size(), 1u) << m.label;
      EXPECT_EQ(outcome.extracts[0].Code(), m.extractCode) << m.label << ": " << outcome.extracts[0].Message();
    }
  }
}

TEST(ZipReaderDamage, DeflateStreamLongerThanRecordedStopsEarly) {
  // A bomb-like entry: 8 MiB of zeros recorded as 1 KiB. The sink must not receive more than recorded.
  std::vector<uint8_t> zeros(8 * 1024 * 1024);
  auto bytes = BuildArchive({{"z.bin", zeros}});
  // Records 1024 as the unpacked size while the stream inflates to 8 MiB. The reader must stop at
  // the recorded size, so the sink holds at most 1024 bytes and the entry fails as Corrupt.
  Write32(bytes, FindRecord(bytes, kCentral) + 24, 1024);
  const Outcome outcome = ReadAll(bytes);
  ASSERT_TRUE(outcome.open.IsOk());
  EXPECT_EQ(outcome.extracts[0].Code(), ArchiveErrorCode::kCorrupt);
  EXPECT_LE(outcome.data[0].size(), 1024u);
}

TEST(ZipReaderZip64, ValuesInTheExtraFieldWin) {
  // With forced ZIP64 every size and offset sits in the extra field behind 0xFFFFFFFF markers.
  ZipWriterOptions options;
  options.forceZip64 = true;
  const auto data = MakeData(4000, false);
  const auto bytes = BuildArchive({{"first", MakeData(10, true)}, {"second", data, ZipMethod::kStored}}, options);
  // Index 1 selects the stored second entry. +20, +24 and +42 are its packed size, unpacked size
  // and local header offset, each holding the 0xFFFFFFFF marker.
  const std::size_t central = FindRecord(bytes, kCentral, 1);
  EXPECT_EQ(Read32(bytes, central + 20), 0xFFFFFFFFu);
  EXPECT_EQ(Read32(bytes, central + 24), 0xFFFFFFFFu);
  EXPECT_EQ(Read32(bytes, central + 42), 0xFFFFFFFFu);
  const Outcome outcome = ReadAll(bytes);
  ASSERT_TRUE(outcome.open.IsOk()) << outcome.open.Message();
  ASSERT_TRUE(outcome.extracts[1].IsOk()) << outcome.extracts[1].Message();
  EXPECT_EQ(outcome.data[1], data);
}

// Stand-in primitives with the right shapes: a keyed byte mixer instead of AES, a sum instead of
// HMAC, and a salted password hash instead of PBKDF2. Enough to test the framing on any host.
class FakeCrypto final : public CryptoProvider {
 public:
  bool DerivePbkdf2Sha1(std::string_view password, std::span<const uint8_t> salt, unsigned iterations,
                        std::span<uint8_t> out) override {
    // Seeds an FNV-1a-style hash with the iteration count and folds in the password and then the
    // salt. It then fills out from a linear congruential sequence, so the same password and salt
    // always give the same key bytes.
    uint32_t h = 2166136261u ^ iterations;
    for (char c : password) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    for (uint8_t s : salt) h = (h ^ s) * 16777619u;
    for (auto& b : out) b = static_cast<uint8_t>((h = h * 1103515245u + 12345u) >> 16);
    return true;
  }
  std::unique_ptr<AesBlockCipher> NewAes(std::span<const uint8_t> key) override {
    struct Cipher : AesBlockCipher {
      uint8_t k;
      bool EncryptBlocks(const uint8_t* in, uint8_t* out, std::size_t n) override {
        // Mixes each byte with key[0] and its position within the 16-byte block. Only encryption
        // is needed, because ZIP's AES framing runs the cipher in counter mode in both directions.
        for (std::size_t i = 0; i < n * 16; ++i) out[i] = static_cast<uint8_t>((in[i] * 31 + k + i % 16) ^ 0xA5);
        return true;
      }
    };
    auto c = std::make_unique<Cipher>();
    // Only the first key byte is used.
    c->k = key[0];
    return c;
  }
  std::unique_ptr<HmacSha1> NewHmacSha1(std::span<const uint8_t> key) override {
    // Folds the authenticated bytes into a running hash seeded from key[0]. Finish spreads it over
    // 20 bytes, the size of an HMAC-SHA1 result.
    struct Mac : HmacSha1 {
      uint32_t h;
      bool Update(std::span<const uint8_t> d) override {
        for (uint8_t b : d) h = (h ^ b) * 16777619u;
        return true;
      }
      bool Finish(std::array<uint8_t, 20>& mac) override {
        for (auto& b : mac) b = static_cast<uint8_t>(h = h * 1103515245u + 12345u);
        return true;
      }
    };
    auto m = std::make_unique<Mac>();
    m->h = key[0] * 0x01000193u;
    return m;
  }
  bool Random(std::span<uint8_t> out) override {
    // A fixed sequence driven by the uint8_t next_, which wraps after 255, so salts repeat across
    // runs.
    for (auto& b : out) b = static_cast<uint8_t>(next_++ * 37);
    return true;
  }

 private:
  uint8_t next_ = 1;
};

TEST(ZipReaderAes, FramingRoundTripAndFailures) {
  FakeCrypto crypto;
  const auto data = MakeData(100000, true);
  // Vendor versions 1 and 2, shown in the trace as AE-1 and AE-2, each with a stored and a
  // deflated entry.
  for (uint16_t vendor : {1, 2}) {
    for (ZipMethod method : {ZipMethod::kStored, ZipMethod::kDeflate}) {
      ZipEncryption encryption{&crypto, "secret", AesStrength::kAes256, vendor};
      const auto bytes = BuildArchive({{"s.bin", data, method}}, {}, &encryption);
      ASSERT_FALSE(bytes.empty());
      SCOPED_TRACE(::testing::Message() << "AE-" << vendor << " method " << static_cast<int>(method));
      auto ok = ReadAll(bytes, &crypto, "secret");
      ASSERT_TRUE(ok.open.IsOk());
      ASSERT_TRUE(ok.extracts[0].IsOk()) << ok.extracts[0].Message();
      EXPECT_EQ(ok.data[0], data);
      // A wrong or empty password, or a missing crypto provider, is reported as unsupported rather
      // than corrupt.
      EXPECT_EQ(ReadAll(bytes, &crypto, "wrong").extracts[0].Code(), ArchiveErrorCode::kUnsupported);
      EXPECT_EQ(ReadAll(bytes, &crypto, "").extracts[0].Code(), ArchiveErrorCode::kUnsupported);
      EXPECT_EQ(ReadAll(bytes, nullptr, "secret").extracts[0].Code(), ArchiveErrorCode::kUnsupported);
      auto tampered = bytes;
      // Skips the local header, name and extra fields, then AES-256's 16-byte salt and 2-byte
      // verification value, and flips one bit 100 bytes into the encrypted data. The
      // authentication code then no longer matches, which gives Corrupt.
      tampered[FindRecord(bytes, kLocal) + 30 + 5 + 36 + 11 + 16 + 2 + 100] ^= 1;
      EXPECT_EQ(ReadAll(tampered, &crypto, "secret").extracts[0].Code(), ArchiveErrorCode::kCorrupt);
    }
  }
}

}  // namespace
}  // namespace vantrel::archive
