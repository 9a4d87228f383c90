#pragma once
// WinZip AES (AE-1/AE-2) on top of three primitives supplied by the platform: PBKDF2-HMAC-SHA1,
// AES block encryption and HMAC-SHA1. The portable core does the framing (salt, password
// verifier, counter mode, authentication code) but carries no cipher of its own; the Windows
// layer plugs in the system's cryptography.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace vantrel::archive {

// AES key strength as stored in the 0x9901 extra field.
enum class AesStrength : uint8_t { kAes128 = 1, kAes192 = 2, kAes256 = 3 };

inline constexpr std::size_t AesKeyLength(AesStrength s) { return 8 + 8 * static_cast<std::size_t>(s); }
inline constexpr std::size_t AesSaltLength(AesStrength s) { return 4 + 4 * static_cast<std::size_t>(s); }
inline constexpr std::size_t kAesVerifierLength = 2;
inline constexpr std::size_t kAesAuthCodeLength = 10;
inline constexpr unsigned kAesKeyIterations = 1000;

class AesBlockCipher {
 public:
  virtual ~AesBlockCipher() = default;
  // Encrypts blockCount 16-byte blocks (ECB); in and out may be the same buffer.
  [[nodiscard]] virtual bool EncryptBlocks(const uint8_t* in, uint8_t* out, std::size_t blockCount) = 0;
};

class HmacSha1 {
 public:
  virtual ~HmacSha1() = default;
  [[nodiscard]] virtual bool Update(std::span<const uint8_t> data) = 0;
  [[nodiscard]] virtual bool Finish(std::array<uint8_t, 20>& mac) = 0;
};

class CryptoProvider {
 public:
  virtual ~CryptoProvider() = default;
  [[nodiscard]] virtual bool DerivePbkdf2Sha1(std::string_view password, std::span<const uint8_t> salt,
                                              unsigned iterations, std::span<uint8_t> out) = 0;
  virtual std::unique_ptr<AesBlockCipher> NewAes(std::span<const uint8_t> key) = 0;  // null on failure
  virtual std::unique_ptr<HmacSha1> NewHmacSha1(std::span<const uint8_t> key) = 0;   // null on failure
  [[nodiscard]] virtual bool Random(std::span<uint8_t> out) = 0;
};

// Counter-mode transform as WinZip does it: the counter is a 128-bit little-endian number starting
// at 1, and the authentication code covers the encrypted bytes.
class WinZipAesStream {
 public:
  enum class Direction { kEncrypt, kDecrypt };

  // Derives the keys from password and salt. Returns null when the provider fails; verifier
  // receives the two password-check bytes that follow the salt in the entry data.
  static std::unique_ptr<WinZipAesStream> Create(CryptoProvider& crypto, AesStrength strength,
                                                 std::string_view password, std::span<const uint8_t> salt,
                                                 Direction direction,
                                                 std::array<uint8_t, kAesVerifierLength>& verifier);

  // Transforms data in place (any length; calls continue the key stream).
  [[nodiscard]] bool Transform(std::span<uint8_t> data);
  // The first 10 bytes of the HMAC over all encrypted bytes.
  [[nodiscard]] bool Finish(std::array<uint8_t, kAesAuthCodeLength>& authCode);

 private:
  WinZipAesStream() = default;
  [[nodiscard]] bool RefillKeyStream();

  Direction direction_ = Direction::kDecrypt;
  std::unique_ptr<AesBlockCipher> aes_;
  std::unique_ptr<HmacSha1> hmac_;
  std::array<uint8_t, 16> counter_{};
  std::array<uint8_t, 16 * 256> keyStream_{};
  std::size_t keyStreamUsed_ = 0;
  std::size_t keyStreamSize_ = 0;
};

}  // namespace vantrel::archive
