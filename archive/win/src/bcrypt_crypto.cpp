#include "vantrel/archive/win/bcrypt_crypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

namespace vantrel::archive::win {
namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

class BcryptAes final : public AesBlockCipher {
 public:
  explicit BcryptAes(BCRYPT_KEY_HANDLE key) : key_(key) {}
  ~BcryptAes() override { BCryptDestroyKey(key_); }
  bool EncryptBlocks(const uint8_t* in, uint8_t* out, std::size_t blockCount) override {
    ULONG written = 0;
    const ULONG size = static_cast<ULONG>(blockCount * 16);
    return Succeeded(BCryptEncrypt(key_, const_cast<PUCHAR>(in), size, nullptr, nullptr, 0, out, size, &written, 0)) &&
           written == size;
  }

 private:
  BCRYPT_KEY_HANDLE key_;
};

class BcryptHmac final : public HmacSha1 {
 public:
  explicit BcryptHmac(BCRYPT_HASH_HANDLE hash) : hash_(hash) {}
  ~BcryptHmac() override { BCryptDestroyHash(hash_); }
  bool Update(std::span<const uint8_t> data) override {
    return data.empty() ||
           Succeeded(BCryptHashData(hash_, const_cast<PUCHAR>(data.data()), static_cast<ULONG>(data.size()), 0));
  }
  bool Finish(std::array<uint8_t, 20>& mac) override {
    return Succeeded(BCryptFinishHash(hash_, mac.data(), static_cast<ULONG>(mac.size()), 0));
  }

 private:
  BCRYPT_HASH_HANDLE hash_;
};

}  // namespace

std::unique_ptr<BcryptCryptoProvider> BcryptCryptoProvider::Create() {
  std::unique_ptr<BcryptCryptoProvider> provider(new BcryptCryptoProvider());
  BCRYPT_ALG_HANDLE aes = nullptr;
  BCRYPT_ALG_HANDLE hmac = nullptr;
  if (!Succeeded(BCryptOpenAlgorithmProvider(&aes, BCRYPT_AES_ALGORITHM, nullptr, 0))) return nullptr;
  provider->aes_ = aes;
  if (!Succeeded(BCryptSetProperty(aes, BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_ECB)),
                                   sizeof(BCRYPT_CHAIN_MODE_ECB), 0))) {
    return nullptr;
  }
  if (!Succeeded(BCryptOpenAlgorithmProvider(&hmac, BCRYPT_SHA1_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
    return nullptr;
  }
  provider->hmac_ = hmac;
  return provider;
}

BcryptCryptoProvider::~BcryptCryptoProvider() {
  if (aes_) BCryptCloseAlgorithmProvider(aes_, 0);
  if (hmac_) BCryptCloseAlgorithmProvider(hmac_, 0);
}

bool BcryptCryptoProvider::DerivePbkdf2Sha1(std::string_view password, std::span<const uint8_t> salt,
                                            unsigned iterations, std::span<uint8_t> out) {
  return Succeeded(BCryptDeriveKeyPBKDF2(hmac_, reinterpret_cast<PUCHAR>(const_cast<char*>(password.data())),
                                         static_cast<ULONG>(password.size()), const_cast<PUCHAR>(salt.data()),
                                         static_cast<ULONG>(salt.size()), iterations, out.data(),
                                         static_cast<ULONG>(out.size()), 0));
}

std::unique_ptr<AesBlockCipher> BcryptCryptoProvider::NewAes(std::span<const uint8_t> key) {
  BCRYPT_KEY_HANDLE handle = nullptr;
  if (!Succeeded(BCryptGenerateSymmetricKey(aes_, &handle, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                            static_cast<ULONG>(key.size()), 0))) {
    return nullptr;
  }
  return std::make_unique<BcryptAes>(handle);
}

std::unique_ptr<HmacSha1> BcryptCryptoProvider::NewHmacSha1(std::span<const uint8_t> key) {
  BCRYPT_HASH_HANDLE handle = nullptr;
  if (!Succeeded(BCryptCreateHash(hmac_, &handle, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                  static_cast<ULONG>(key.size()), 0))) {
    return nullptr;
  }
  return std::make_unique<BcryptHmac>(handle);
}

bool BcryptCryptoProvider::Random(std::span<uint8_t> out) {
  return Succeeded(BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace vantrel::archive::win
