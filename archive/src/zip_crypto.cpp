/*
 * Implements the WinZip AES counter-mode stream. Create derives the keys once, and Transform XORs
 * data with key stream made 256 blocks at a time, its position carrying across calls so chunk
 * boundaries do not matter. Finish truncates the HMAC.
 */
#include "vantrel/archive/zip_crypto.h"

#include <algorithm>
#include <vector>

namespace vantrel::archive {

std::unique_ptr<WinZipAesStream> WinZipAesStream::Create(CryptoProvider& crypto, AesStrength strength,
                                                         std::string_view password,
                                                         std::span<const uint8_t> salt, Direction direction,
                                                         std::array<uint8_t, kAesVerifierLength>& verifier) {
  const std::size_t keyLength = AesKeyLength(strength);
  if (salt.size() != AesSaltLength(strength)) return nullptr;
  // One derivation yields the cipher key, the authentication key and the password verifier.
  std::vector<uint8_t> material(2 * keyLength + kAesVerifierLength);
  if (!crypto.DerivePbkdf2Sha1(password, salt, kAesKeyIterations, material)) return nullptr;
  std::unique_ptr<WinZipAesStream> stream(new WinZipAesStream());
  stream->direction_ = direction;
  stream->aes_ = crypto.NewAes(std::span(material).first(keyLength));
  stream->hmac_ = crypto.NewHmacSha1(std::span(material).subspan(keyLength, keyLength));
  if (!stream->aes_ || !stream->hmac_) return nullptr;
  verifier = {material[2 * keyLength], material[2 * keyLength + 1]};
  return stream;
}

bool WinZipAesStream::RefillKeyStream() {
  // 256 blocks give 4096 bytes of key stream per batch of encryption calls.
  constexpr std::size_t kBlocks = sizeof(keyStream_) / 16;
  for (std::size_t block = 0; block < kBlocks; ++block) {
    // 128-bit little-endian counter, first block numbered 1.
    for (uint8_t& byte : counter_) {
      if (++byte != 0) break;
    }
    std::copy(counter_.begin(), counter_.end(), keyStream_.begin() + block * 16);
  }
  if (!aes_->EncryptBlocks(keyStream_.data(), keyStream_.data(), kBlocks)) return false;
  keyStreamUsed_ = 0;
  keyStreamSize_ = keyStream_.size();
  return true;
}

bool WinZipAesStream::Transform(std::span<uint8_t> data) {
  // Decryption hashes before the XOR and encryption after it, so the HMAC always covers encrypted
  // bytes.
  if (direction_ == Direction::kDecrypt && !hmac_->Update(data)) return false;
  for (std::size_t i = 0; i < data.size();) {
    // Both positions start at zero, so the first call refills.
    if (keyStreamUsed_ == keyStreamSize_ && !RefillKeyStream()) return false;
    const std::size_t n = std::min(data.size() - i, keyStreamSize_ - keyStreamUsed_);
    for (std::size_t k = 0; k < n; ++k) data[i + k] ^= keyStream_[keyStreamUsed_ + k];
    keyStreamUsed_ += n;
    i += n;
  }
  if (direction_ == Direction::kEncrypt && !hmac_->Update(data)) return false;
  return true;
}

bool WinZipAesStream::Finish(std::array<uint8_t, kAesAuthCodeLength>& authCode) {
  std::array<uint8_t, 20> mac{};
  if (!hmac_->Finish(mac)) return false;
  // Only the first 10 of the 20 HMAC bytes are kept.
  std::copy_n(mac.begin(), authCode.size(), authCode.begin());
  return true;
}

}  // namespace vantrel::archive
