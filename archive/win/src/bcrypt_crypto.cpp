/*
 * Implements the archive crypto provider over Windows CNG: AES in ECB mode for raw block
 * encryption, HMAC-SHA1, PBKDF2-SHA1 and system random bytes. The bcrypt functions are resolved
 * once into a process-wide Bcrypt table that Api() returns. Create() must succeed first, since it
 * opens the AES and HMAC algorithm handles that NewAes, NewHmacSha1 and DerivePbkdf2Sha1 use.
 * Every key, hash and algorithm handle is closed through that same table, which is never freed.
 */
#include "vantrel/archive/win/bcrypt_crypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

#include "vantrel/platform/system_library.h"

namespace vantrel::archive::win {
namespace {

// NTSTATUS values with the sign bit set are errors. Zero and positive values, informational ones
// included, count as success.
bool Succeeded(NTSTATUS status) { return status >= 0; }

// bcrypt.dll is not one of Windows' known DLLs: imported at load time it would be looked up beside
// the program that loads us (a downloads folder), before that program can restrict the search. So
// it is loaded from the system folder by full path on first use, and called through pointers.
struct Bcrypt {
  decltype(&::BCryptOpenAlgorithmProvider) OpenAlgorithmProvider = nullptr;
  decltype(&::BCryptCloseAlgorithmProvider) CloseAlgorithmProvider = nullptr;
  decltype(&::BCryptSetProperty) SetProperty = nullptr;
  decltype(&::BCryptGenerateSymmetricKey) GenerateSymmetricKey = nullptr;
  decltype(&::BCryptDestroyKey) DestroyKey = nullptr;
  decltype(&::BCryptEncrypt) Encrypt = nullptr;
  decltype(&::BCryptCreateHash) CreateHash = nullptr;
  decltype(&::BCryptHashData) HashData = nullptr;
  decltype(&::BCryptFinishHash) FinishHash = nullptr;
  decltype(&::BCryptDestroyHash) DestroyHash = nullptr;
  decltype(&::BCryptDeriveKeyPBKDF2) DeriveKeyPBKDF2 = nullptr;
  decltype(&::BCryptGenRandom) GenRandom = nullptr;
  platform::UniqueModule module;

  // Fails if the library cannot be loaded or if any one of the twelve functions is missing. Api()
  // discards a partly filled table, so no caller ever sees a null pointer in it.
  bool Load() {
    module = platform::LoadSystemLibrary("bcrypt.dll");
    if (!module) return false;
    HMODULE m = module.get();
    using platform::GetProc;
    OpenAlgorithmProvider = GetProc<decltype(OpenAlgorithmProvider)>(m, "BCryptOpenAlgorithmProvider");
    CloseAlgorithmProvider = GetProc<decltype(CloseAlgorithmProvider)>(m, "BCryptCloseAlgorithmProvider");
    SetProperty = GetProc<decltype(SetProperty)>(m, "BCryptSetProperty");
    GenerateSymmetricKey = GetProc<decltype(GenerateSymmetricKey)>(m, "BCryptGenerateSymmetricKey");
    DestroyKey = GetProc<decltype(DestroyKey)>(m, "BCryptDestroyKey");
    Encrypt = GetProc<decltype(Encrypt)>(m, "BCryptEncrypt");
    CreateHash = GetProc<decltype(CreateHash)>(m, "BCryptCreateHash");
    HashData = GetProc<decltype(HashData)>(m, "BCryptHashData");
    FinishHash = GetProc<decltype(FinishHash)>(m, "BCryptFinishHash");
    DestroyHash = GetProc<decltype(DestroyHash)>(m, "BCryptDestroyHash");
    DeriveKeyPBKDF2 = GetProc<decltype(DeriveKeyPBKDF2)>(m, "BCryptDeriveKeyPBKDF2");
    GenRandom = GetProc<decltype(GenRandom)>(m, "BCryptGenRandom");
    return OpenAlgorithmProvider && CloseAlgorithmProvider && SetProperty && GenerateSymmetricKey && DestroyKey &&
           Encrypt && CreateHash && HashData && FinishHash && DestroyHash && DeriveKeyPBKDF2 && GenRandom;
  }
};

// Loaded once per process and kept: providers and keys made from it may live until the end.
const Bcrypt* Api() {
  // The lambda runs once, under C++'s thread-safe static initialisation. A failed load is cached
  // as nullptr too, so later calls do not retry it. The table is never deleted, so handles closed
  // late in the process still find their functions.
  static const Bcrypt* const api = [] {
    auto* loaded = new Bcrypt();
    if (loaded->Load()) return static_cast<const Bcrypt*>(loaded);
    delete loaded;
    return static_cast<const Bcrypt*>(nullptr);
  }();
  return api;
}

// Keys and hashes are made only from an open provider, so the library is loaded when they close.
struct KeyTraits {
  using Type = BCRYPT_KEY_HANDLE;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { Api()->DestroyKey(h); }
};
struct HashTraits {
  using Type = BCRYPT_HASH_HANDLE;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { Api()->DestroyHash(h); }
};
using UniqueBcryptKey = platform::UniqueResource<KeyTraits>;    // BCryptGenerateSymmetricKey
using UniqueBcryptHash = platform::UniqueResource<HashTraits>;  // BCryptCreateHash

class BcryptAes final : public AesBlockCipher {
 public:
  explicit BcryptAes(UniqueBcryptKey key) : key_(std::move(key)) {}
  // In ECB mode each 16-byte block is encrypted on its own, with no IV. For example, 4 blocks
  // means 64 bytes in and 64 bytes out. The call counts as failed unless every byte was written.
  bool EncryptBlocks(const uint8_t* in, uint8_t* out, std::size_t blockCount) override {
    ULONG written = 0;
    const ULONG size = static_cast<ULONG>(blockCount * 16);
    return Succeeded(
               Api()->Encrypt(key_.get(), const_cast<PUCHAR>(in), size, nullptr, nullptr, 0, out, size, &written, 0)) &&
           written == size;
  }

 private:
  UniqueBcryptKey key_;
};

class BcryptHmac final : public HmacSha1 {
 public:
  explicit BcryptHmac(UniqueBcryptHash hash) : hash_(std::move(hash)) {}
  // An empty span skips the CNG call and reports success.
  bool Update(std::span<const uint8_t> data) override {
    return data.empty() || Succeeded(Api()->HashData(hash_.get(), const_cast<PUCHAR>(data.data()),
                                                     static_cast<ULONG>(data.size()), 0));
  }
  // Writes the 20-byte SHA-1 MAC of everything passed to Update.
  bool Finish(std::array<uint8_t, 20>& mac) override {
    return Succeeded(Api()->FinishHash(hash_.get(), mac.data(), static_cast<ULONG>(mac.size()), 0));
  }

 private:
  UniqueBcryptHash hash_;
};

}  // namespace

// Only a provider that Api() loaded makes algorithm handles, so Api() is there to close them.
void traits::BcryptAlgorithm::Close(Type h) noexcept { Api()->CloseAlgorithmProvider(h, 0); }

// Returns nullptr when the library is unavailable or any setup step fails. Dropping the provider
// then closes whatever handles were already opened, through the traits.
std::unique_ptr<BcryptCryptoProvider> BcryptCryptoProvider::Create() {
  const Bcrypt* api = Api();
  if (api == nullptr) return nullptr;
  std::unique_ptr<BcryptCryptoProvider> provider(new BcryptCryptoProvider());
  // CNG keys take their chaining mode from the algorithm handle, so every key NewAes makes later
  // works in ECB.
  if (!Succeeded(api->OpenAlgorithmProvider(provider->aes_.put(), BCRYPT_AES_ALGORITHM, nullptr, 0))) return nullptr;
  if (!Succeeded(api->SetProperty(provider->aes_.get(), BCRYPT_CHAINING_MODE,
                                  reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_ECB)),
                                  sizeof(BCRYPT_CHAIN_MODE_ECB), 0))) {
    return nullptr;
  }
  // The HMAC flag makes this SHA-1 handle produce keyed hashes. It also serves as the
  // pseudo-random function for PBKDF2.
  if (!Succeeded(api->OpenAlgorithmProvider(provider->hmac_.put(), BCRYPT_SHA1_ALGORITHM, nullptr,
                                            BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
    return nullptr;
  }
  return provider;
}

bool BcryptCryptoProvider::DerivePbkdf2Sha1(std::string_view password, std::span<const uint8_t> salt,
                                            unsigned iterations, std::span<uint8_t> out) {
  // Fills all of out with key material derived from password and salt over the given number of
  // iterations, using HMAC-SHA1.
  return Succeeded(Api()->DeriveKeyPBKDF2(hmac_.get(), reinterpret_cast<PUCHAR>(const_cast<char*>(password.data())),
                                         static_cast<ULONG>(password.size()), const_cast<PUCHAR>(salt.data()),
                                         static_cast<ULONG>(salt.size()), iterations, out.data(),
                                         static_cast<ULONG>(out.size()), 0));
}

std::unique_ptr<AesBlockCipher> BcryptCryptoProvider::NewAes(std::span<const uint8_t> key) {
  UniqueBcryptKey handle;
  // With a null key-object buffer, CNG allocates the key object itself. The key length picks the
  // AES variant: 16, 24 or 32 bytes.
  if (!Succeeded(Api()->GenerateSymmetricKey(aes_.get(), handle.put(), nullptr, 0, const_cast<PUCHAR>(key.data()),
                                            static_cast<ULONG>(key.size()), 0))) {
    return nullptr;
  }
  return std::make_unique<BcryptAes>(std::move(handle));
}

std::unique_ptr<HmacSha1> BcryptCryptoProvider::NewHmacSha1(std::span<const uint8_t> key) {
  UniqueBcryptHash handle;
  // The key bytes become the HMAC secret. As with AES keys, CNG allocates the hash object because
  // no buffer is passed.
  if (!Succeeded(Api()->CreateHash(hmac_.get(), handle.put(), nullptr, 0, const_cast<PUCHAR>(key.data()),
                                  static_cast<ULONG>(key.size()), 0))) {
    return nullptr;
  }
  return std::make_unique<BcryptHmac>(std::move(handle));
}

bool BcryptCryptoProvider::Random(std::span<uint8_t> out) {
  // A null algorithm handle together with this flag draws from the system's preferred random
  // generator.
  return Succeeded(Api()->GenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace vantrel::archive::win
