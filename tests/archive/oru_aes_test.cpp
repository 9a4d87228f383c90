// WinZip AES through the system's cryptography: the primitives against published vectors, the
// counter layout, and encrypted archives (written by ZipWriter with the same provider) through the
// DLL's exports with passwords given directly, through the callback, wrong, or missing.

#include <windows.h>

#include <gtest/gtest.h>

#include <type_traits>

#include "oru_test_support.h"
#include "vantrel/archive/oru_api.h"
#include "vantrel/archive/win/bcrypt_crypto.h"
#include "zip_test_support.h"

namespace vantrel::archive {
namespace {

using testing::Exists;
using testing::FindRecord;
using testing::MakeData;
using testing::PartialFiles;
using testing::ReadFileBytes;

// Two hex digits make one byte; a trailing odd digit is dropped: "0a1" gives {0x0a}.
std::vector<uint8_t> Hex(std::string_view hex) {
  std::vector<uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// The provider owns its algorithm handles: a copy would close them twice.
static_assert(!std::is_copy_constructible_v<win::BcryptCryptoProvider>);
static_assert(!std::is_copy_assignable_v<win::BcryptCryptoProvider>);
static_assert(!std::is_copy_constructible_v<win::UniqueBcryptAlgorithm>);
// Ownership of a handle still passes by a move that cannot throw.
static_assert(std::is_nothrow_move_constructible_v<win::UniqueBcryptAlgorithm>);

TEST(BcryptCrypto, PrimitivesMatchPublishedVectors) {
  // Create returns null when the provider cannot be set up, and the assertion stops the test
  // there.
  auto crypto = win::BcryptCryptoProvider::Create();
  ASSERT_TRUE(crypto);
  const std::string_view saltText = "salt";
  const std::span<const uint8_t> salt(reinterpret_cast<const uint8_t*>(saltText.data()), saltText.size());
  // PBKDF2-HMAC-SHA1, RFC 6070.
  std::vector<uint8_t> key(20);
  // The output span's size sets the derived length, 20 bytes here.
  ASSERT_TRUE(crypto->DerivePbkdf2Sha1("password", salt, 1, key));
  EXPECT_EQ(key, Hex("0c60c80f961f0e71f3a9b524af6012062fe037a6"));
  ASSERT_TRUE(crypto->DerivePbkdf2Sha1("password", salt, 4096, key));
  EXPECT_EQ(key, Hex("4b007901b765489abead49d926f721d065a429c1"));
  // AES-256, FIPS-197 appendix C.3.
  auto aes = crypto->NewAes(Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));
  ASSERT_TRUE(aes);
  auto block = Hex("00112233445566778899aabbccddeeff");
  // Encrypts one block in place: input and output are the same buffer.
  ASSERT_TRUE(aes->EncryptBlocks(block.data(), block.data(), 1));
  EXPECT_EQ(block, Hex("8ea2b7ca516745bfeafc49904b496089"));
  // HMAC-SHA1, RFC 2202 test case 1.
  auto hmac = crypto->NewHmacSha1(std::vector<uint8_t>(20, 0x0b));
  ASSERT_TRUE(hmac);
  const std::string_view message = "Hi There";
  ASSERT_TRUE(hmac->Update({reinterpret_cast<const uint8_t*>(message.data()), message.size()}));
  std::array<uint8_t, 20> mac{};
  ASSERT_TRUE(hmac->Finish(mac));
  EXPECT_EQ(std::vector<uint8_t>(mac.begin(), mac.end()), Hex("b617318655057264e28bc0b6fb378c8ef146be00"));
}

TEST(BcryptCrypto, KeyStreamUsesLittleEndianCounterFromOne) {
  // WinZip's counter mode: block n (from 1) of the key stream is AES(n as a 16-byte little-endian
  // number). A big-endian counter, or one starting at 0, gives other bytes.
  auto crypto = win::BcryptCryptoProvider::Create();
  ASSERT_TRUE(crypto);
  const auto salt = Hex("0102030405060708090a0b0c0d0e0f10");
  std::array<uint8_t, kAesVerifierLength> verifier{};
  // verifier receives the two password verification bytes the stream derives.
  auto stream = WinZipAesStream::Create(*crypto, AesStrength::kAes256, "pw", salt, WinZipAesStream::Direction::kEncrypt, verifier);
  ASSERT_TRUE(stream);
  std::vector<uint8_t> keyStream(16 * 300, 0);  // crosses one refill of the stream's batch
  ASSERT_TRUE(stream->Transform(keyStream));

  // For AES-256 the derivation yields 32 key bytes, 32 authentication bytes and the 2 verifier
  // bytes, so bytes 64 and 65 must equal the verifier.
  std::vector<uint8_t> material(66);
  ASSERT_TRUE(crypto->DerivePbkdf2Sha1("pw", salt, 1000, material));
  EXPECT_EQ(verifier[0], material[64]);
  EXPECT_EQ(verifier[1], material[65]);
  auto aes = crypto->NewAes(std::span(material).first(32));
  // 256 and 257 set the counter's second byte, which separates byte orders; block n starts at (n -
  // 1) * 16, so block 257 at 4096.
  for (uint32_t n : {1u, 2u, 256u, 257u, 300u}) {
    std::array<uint8_t, 16> counter{};
    counter[0] = static_cast<uint8_t>(n);
    counter[1] = static_cast<uint8_t>(n >> 8);
    ASSERT_TRUE(aes->EncryptBlocks(counter.data(), counter.data(), 1));
    EXPECT_TRUE(std::equal(counter.begin(), counter.end(), keyStream.begin() + (n - 1) * 16)) << "block " << n;
  }
}

class OruAes : public testing::OruTest {
 protected:
  void SetUp() override {
    OruTest::SetUp();
    crypto_ = win::BcryptCryptoProvider::Create();
    ASSERT_TRUE(crypto_);
  }
  std::string EncryptedArchive(AesStrength strength, uint16_t vendor) {
    ZipEncryption encryption{crypto_.get(), "s3cret pass", strength, vendor};
    // b.bin is stored, so its archive bytes are the encrypted plain data; the tampering test
    // relies on that.
    return WriteArchive("aes.zip", testing::BuildArchive({{"docs/a.txt", plainA_}, {"b.bin", plainB_, ZipMethod::kStored}}, {}, &encryption));
  }
  int32_t ExtractBoth(const std::string& archive, const char* password, OruPasswordCallback callback = nullptr) {
    const char* names[] = {"docs\\a.txt", "b.bin"};
    const int32_t ok = ExtractArchive(archive.c_str(), 1, Path("out").c_str(), names, 2, 0, password, callback, nullptr, nullptr, nullptr);
    const int32_t error = GetLastArchiveError(0);
    // Every call checks that the success flag and the error code agree.
    EXPECT_EQ(ok != 0, error == 0);
    return error;
  }

  std::unique_ptr<win::BcryptCryptoProvider> crypto_;
  std::vector<uint8_t> plainA_ = MakeData(200000, true);
  std::vector<uint8_t> plainB_ = MakeData(70000, false);
};

TEST_F(OruAes, RoundTripForEachStrengthAndVersion) {
  for (AesStrength strength : {AesStrength::kAes128, AesStrength::kAes192, AesStrength::kAes256}) {
    for (uint16_t vendor : {1, 2}) {
      // Failures are labelled with the strength and the AE version.
      SCOPED_TRACE(::testing::Message() << "strength " << int(strength) << " AE-" << vendor);
      const auto archive = EncryptedArchive(strength, vendor);
      OruEntry* entries = nullptr;
      int32_t count = 0;
      // The listing is opened with an empty password and still reports the entry count and sizes.
      const intptr_t handle = OpenListArchive(archive.c_str(), 0, nullptr, 0, 0, 0, "", &entries, &count);
      ASSERT_NE(handle, 0);
      ASSERT_EQ(count, 2);
      EXPECT_EQ(entries[0].unpackedSize, plainA_.size());
      CloseListArchive(handle);
      ASSERT_EQ(ExtractBoth(archive, "s3cret pass"), 0);
      EXPECT_EQ(ReadFileBytes(Path("out\\docs\\a.txt")), plainA_);
      EXPECT_EQ(ReadFileBytes(Path("out\\b.bin")), plainB_);
      // Clears the output so the next combination starts empty.
      std::filesystem::remove_all(Path("out"));
    }
  }
}

// One AE-2 entry (AES-256, stored) made independently of this code: PBKDF2-HMAC-SHA1 and the HMAC
// from Python's hashlib, the key stream from `openssl enc -aes-256-ecb` over little-endian counter
// blocks 1, 2, ... Password "vantrel", salt 00112233445566778899aabbccddeeff.
constexpr std::string_view kKnownAnswerArchive =
    "504b03043300010063000000b15800000000970000007b00000007000b006b61742e7478740199070002004145030000"
    "00112233445566778899aabbccddeeff94ae958de263c84045a90d17efa729de08d0b0e7d1aad303eddd1b425011ac1f"
    "8ad679056a7c1751bc139ee9eb1b33c7725ab59616500d07fe7d83e393e5a4d9505b5d9be6aa5511effec91f0bc10bba"
    "4db0034c42b562f038236ec57c4dc008640ad596a271b3cc04a77b41d79a4f04d425376f6fd17bc536786d9393824f00"
    "519d9869a39afb504b010233003300010063000000b15800000000970000007b00000007000b00000000000000000000"
    "00000000006b61742e7478740199070002004145030000504b0506000000000100010040000000c70000000000";

TEST_F(OruAes, ExtractsAnIndependentlyMadeArchive) {
  const auto archive = WriteArchive("kat.zip", Hex(kKnownAnswerArchive));
  const char* names[] = {"kat.txt"};
  ASSERT_NE(ExtractArchive(archive.c_str(), 1, Path("out").c_str(), names, 1, 0, "vantrel", nullptr, nullptr, nullptr, nullptr), 0)
      << GetLastArchiveError(0);
  std::string expected;
  for (int i = 0; i < 3; ++i) expected += "Known answer for the WinZip AES reader.\r\n";
  const auto text = ReadFileBytes(Path("out\\kat.txt"));
  EXPECT_EQ(std::string(text.begin(), text.end()), expected);
  // A password differing only in letter case is refused as unsupported.
  EXPECT_EQ(ExtractArchive(archive.c_str(), 1, Path("out2").c_str(), names, 1, 0, "Vantrel", nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastArchiveError(0), kOruErrorUnsupported);
}

// Counts callback calls; each test that reads it resets it first.
int gPasswordAsked = 0;
int32_t ORU_CALL GivePassword(char* buffer, int32_t size) {
  ++gPasswordAsked;
  // The callback is given at least 64 bytes and returns 1 to supply a password.
  EXPECT_GE(size, 64);
  strcpy_s(buffer, static_cast<size_t>(size), "s3cret pass");
  return 1;
}
// Returning 0 supplies no password.
int32_t ORU_CALL GiveNothing(char*, int32_t) {
  ++gPasswordAsked;
  return 0;
}

TEST_F(OruAes, PasswordFromTheCallbackWhenNoneIsGiven) {
  const auto archive = EncryptedArchive(AesStrength::kAes256, 2);
  gPasswordAsked = 0;
  ASSERT_EQ(ExtractBoth(archive, "", GivePassword), 0);
  EXPECT_EQ(gPasswordAsked, 1);  // once for the whole extraction
  EXPECT_EQ(ReadFileBytes(Path("out\\b.bin")), plainB_);
  // A given password is used without asking.
  gPasswordAsked = 0;
  ASSERT_EQ(ExtractBoth(archive, "s3cret pass", GivePassword), 0);
  EXPECT_EQ(gPasswordAsked, 0);
}

TEST_F(OruAes, WrongOrMissingPasswordIsUnsupportedAndWritesNothing) {
  const auto archive = EncryptedArchive(AesStrength::kAes256, 2);
  EXPECT_EQ(ExtractBoth(archive, "wrong"), kOruErrorUnsupported);
  EXPECT_EQ(ExtractBoth(archive, nullptr), kOruErrorUnsupported);
  gPasswordAsked = 0;
  // An empty password makes the callback be asked once; a callback giving nothing ends in the same
  // refusal.
  EXPECT_EQ(ExtractBoth(archive, "", GiveNothing), kOruErrorUnsupported);
  EXPECT_EQ(gPasswordAsked, 1);
  EXPECT_FALSE(Exists(Path("out\\docs\\a.txt")));
  EXPECT_FALSE(Exists(Path("out\\b.bin")));
  // Nothing partly written may be left in the scratch folder.
  EXPECT_TRUE(PartialFiles(scratch_.Text()).empty());
}

TEST_F(OruAes, TamperedCiphertextFailsTheAuthenticationCode) {
  const auto archive = EncryptedArchive(AesStrength::kAes256, 2);
  auto bytes = ReadFileBytes(archive);
  // Inside b.bin's stored data, well past its salt and verifier.
  const std::size_t local = FindRecord(bytes, 0x04034b50, 1);
  // Past the 30-byte fixed local header, the five-byte name "b.bin", the extra field whose length
  // sits at offset 28, and the 16-byte salt with the 2-byte verifier of AES-256, then 1000 bytes
  // into the data.
  bytes[local + 30 + 5 + testing::Read16(bytes, local + 28) + 18 + 1000] ^= 0x01;
  const auto tampered = WriteArchive("tampered.zip", bytes);
  const char* names[] = {"b.bin"};
  EXPECT_EQ(ExtractArchive(tampered.c_str(), 1, Path("out").c_str(), names, 1, 0, "s3cret pass", nullptr, nullptr, nullptr, nullptr), 0);
  // The altered byte fails the authentication code, the entry is reported corrupt and no output
  // file is kept.
  EXPECT_EQ(GetLastArchiveError(0), kOruErrorCorrupt);
  EXPECT_FALSE(Exists(Path("out\\b.bin")));
}

}  // namespace
}  // namespace vantrel::archive
