#pragma once
// The WinZip AES primitives on the system's cryptography (CNG): PBKDF2-HMAC-SHA1, AES-ECB for the
// counter-mode key stream, HMAC-SHA1 for the authentication code.

#include <memory>

#include "vantrel/archive/zip_crypto.h"
#include "vantrel/platform/unique_resource.h"

namespace vantrel::archive::win {

namespace traits {
// CNG handles are closed through bcrypt.dll as this library loads it (see bcrypt_crypto.cpp).
struct BcryptAlgorithm {
  using Type = void*;  // BCRYPT_ALG_HANDLE
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept;
};
}  // namespace traits

using UniqueBcryptAlgorithm = platform::UniqueResource<traits::BcryptAlgorithm>;  // BCryptOpenAlgorithmProvider

class BcryptCryptoProvider final : public CryptoProvider {
 public:
  // Null when the algorithm providers cannot be opened.
  static std::unique_ptr<BcryptCryptoProvider> Create();
  BcryptCryptoProvider(const BcryptCryptoProvider&) = delete;
  BcryptCryptoProvider& operator=(const BcryptCryptoProvider&) = delete;

  bool DerivePbkdf2Sha1(std::string_view password, std::span<const uint8_t> salt, unsigned iterations,
                        std::span<uint8_t> out) override;
  std::unique_ptr<AesBlockCipher> NewAes(std::span<const uint8_t> key) override;
  std::unique_ptr<HmacSha1> NewHmacSha1(std::span<const uint8_t> key) override;
  bool Random(std::span<uint8_t> out) override;

 private:
  BcryptCryptoProvider() = default;
  UniqueBcryptAlgorithm aes_;   // ECB chaining
  UniqueBcryptAlgorithm hmac_;  // SHA-1 with the HMAC flag
};

}  // namespace vantrel::archive::win
