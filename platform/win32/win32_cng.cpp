#include "win32_cng.h"

#include "win32_api.h"

#include <bcrypt.h>

#include <limits>

namespace platform::win32 {
namespace {

// A bcrypt handle released by `Release` when it goes out of scope.
template <typename Release>
class Owned {
 public:
  Owned() = default;
  ~Owned() {
    if (handle_) Release{}(handle_);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  void* get() const { return handle_; }
  void** out() { return &handle_; }

 private:
  void* handle_ = nullptr;
};

struct CloseProvider {
  void operator()(BCRYPT_ALG_HANDLE handle) const { BCryptCloseAlgorithmProvider(handle, 0); }
};
struct DestroyKey {
  void operator()(BCRYPT_KEY_HANDLE handle) const { BCryptDestroyKey(handle); }
};
struct DestroySecret {
  void operator()(BCRYPT_SECRET_HANDLE handle) const { BCryptDestroySecret(handle); }
};

using ProviderHandle = Owned<CloseProvider>;
using KeyHandle = Owned<DestroyKey>;
using SecretHandle = Owned<DestroySecret>;

bool Failed(NTSTATUS status) { return status < 0; }

bool FitsUlong(size_t size) { return size <= std::numeric_limits<ULONG>::max(); }

NTSTATUS OpenProvider(const wchar_t* algorithm, ProviderHandle& provider) {
  return BCryptOpenAlgorithmProvider(provider.out(), algorithm, MS_PRIMITIVE_PROVIDER, 0);
}

// Bytes wiped before their memory goes, on every path: copies of inputs that CNG takes through
// a mutable pointer, and outputs until they are handed to the caller.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
  ~SecretBytes() { Wipe(); }
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  // `size` zero bytes in place of what it held.
  void Allocate(ULONG size) {
    Wipe();
    bytes_.assign(size, 0);
  }
  // Keeps the first `size` bytes (the count CNG wrote), wiping the rest.
  void Keep(ULONG size) {
    if (size >= bytes_.size()) return;
    SecureZeroMemory(bytes_.data() + size, bytes_.size() - size);
    bytes_.resize(size);
  }
  // Gives the bytes to `out`; what `out` held is wiped with this object.
  void HandTo(std::vector<uint8_t>& out) { out.swap(bytes_); }

  PUCHAR data() { return bytes_.empty() ? nullptr : bytes_.data(); }
  ULONG size() const { return static_cast<ULONG>(bytes_.size()); }

 private:
  void Wipe() {
    if (!bytes_.empty()) SecureZeroMemory(bytes_.data(), bytes_.size());
  }

  std::vector<uint8_t> bytes_;
};

NTSTATUS ExportBlob(BCRYPT_KEY_HANDLE key, const wchar_t* blobType, SecretBytes& blob) {
  ULONG size = 0;
  NTSTATUS status = BCryptExportKey(key, nullptr, blobType, nullptr, 0, &size, 0);
  if (Failed(status)) return status;
  blob.Allocate(size);
  status = BCryptExportKey(key, nullptr, blobType, blob.data(), blob.size(), &size, 0);
  if (Failed(status)) return status;
  blob.Keep(size);
  return status;
}

NTSTATUS ImportBlob(BCRYPT_ALG_HANDLE provider, const wchar_t* blobType, std::span<const uint8_t> blob,
                    KeyHandle& key) {
  if (!FitsUlong(blob.size())) return kStatusInvalidParameter;
  SecretBytes copy(blob);
  return BCryptImportKeyPair(provider, nullptr, blobType, key.out(), copy.data(), copy.size(), 0);
}

// HASH KDF with the one parameter KDF_HASH_ALGORITHM = "SHA512"; the size is asked first.
NTSTATUS DeriveSha512(BCRYPT_SECRET_HANDLE agreed, std::vector<uint8_t>& secret) {
  wchar_t hashAlgorithm[] = BCRYPT_SHA512_ALGORITHM;
  BCryptBuffer parameter{sizeof(hashAlgorithm), KDF_HASH_ALGORITHM, hashAlgorithm};
  BCryptBufferDesc parameters{BCRYPTBUFFER_VERSION, 1, &parameter};
  ULONG size = 0;
  NTSTATUS status = BCryptDeriveKey(agreed, BCRYPT_KDF_HASH, &parameters, nullptr, 0, &size, 0);
  if (Failed(status)) return status;
  SecretBytes derived;
  derived.Allocate(size);
  status = BCryptDeriveKey(agreed, BCRYPT_KDF_HASH, &parameters, derived.data(), derived.size(), &size, 0);
  if (Failed(status)) return status;
  derived.Keep(size);
  derived.HandTo(secret);
  return status;
}

NTSTATUS OpenAes(AesChaining chaining, ProviderHandle& provider) {
  NTSTATUS status = OpenProvider(BCRYPT_AES_ALGORITHM, provider);
  if (Failed(status) || chaining == AesChaining::ProviderDefault) return status;
  wchar_t mode[] = BCRYPT_CHAIN_MODE_CBC;
  return BCryptSetProperty(provider.get(), BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(mode), sizeof(mode), 0);
}

template <typename Value>
NTSTATUS GetProperty(BCRYPT_HANDLE object, const wchar_t* name, Value& value) {
  ULONG size = 0;
  return BCryptGetProperty(object, name, reinterpret_cast<PUCHAR>(&value), sizeof(value), &size, 0);
}

using CipherCall = NTSTATUS(WINAPI*)(BCRYPT_KEY_HANDLE, PUCHAR, ULONG, VOID*, PUCHAR, ULONG, PUCHAR, ULONG, ULONG*,
                                     ULONG);

// BCryptEncrypt or BCryptDecrypt: size query first, then the call; each gets its own IV copy.
NTSTATUS AesTransform(CipherCall call, AesChaining chaining, std::span<const uint8_t> key,
                      std::span<const uint8_t> iv, bool pkcs7Padding, std::span<const uint8_t> input,
                      std::vector<uint8_t>& output, bool sizeOnly) {
  if (!FitsUlong(key.size()) || !FitsUlong(iv.size()) || !FitsUlong(input.size())) return kStatusInvalidParameter;
  ProviderHandle provider;
  NTSTATUS status = OpenAes(chaining, provider);
  if (Failed(status)) return status;
  KeyHandle aesKey;
  SecretBytes keyCopy(key);
  status = BCryptGenerateSymmetricKey(provider.get(), aesKey.out(), nullptr, 0, keyCopy.data(), keyCopy.size(), 0);
  if (Failed(status)) return status;

  const ULONG flags = pkcs7Padding ? BCRYPT_BLOCK_PADDING : 0;
  SecretBytes in(input);
  ULONG size = 0;
  {
    SecretBytes ivCopy(iv);
    status = call(aesKey.get(), in.data(), in.size(), nullptr, ivCopy.data(), ivCopy.size(), nullptr, 0, &size, flags);
  }
  if (Failed(status)) return status;
  SecretBytes result;
  result.Allocate(size);
  if (!sizeOnly) {
    SecretBytes ivCopy(iv);
    status = call(aesKey.get(), in.data(), in.size(), nullptr, ivCopy.data(), ivCopy.size(), result.data(),
                  result.size(), &size, flags);
    if (Failed(status)) return status;
    result.Keep(size);
  }
  result.HandTo(output);
  return status;
}

}  // namespace

NtStatus Win32Cng::GenerateRandom(std::span<uint8_t> bytes) {
  if (!FitsUlong(bytes.size())) return kStatusInvalidParameter;
  if (bytes.empty()) return kStatusSuccess;
  ProviderHandle provider;
  const NTSTATUS status = OpenProvider(BCRYPT_RNG_ALGORITHM, provider);
  if (Failed(status)) return status;
  return BCryptGenRandom(provider.get(), bytes.data(), static_cast<ULONG>(bytes.size()), 0);
}

NtStatus Win32Cng::GenerateEcdhP521KeyPair(std::vector<uint8_t>& publicBlob, std::vector<uint8_t>& privateBlob) {
  ProviderHandle provider;
  NTSTATUS status = OpenProvider(BCRYPT_ECDH_P521_ALGORITHM, provider);
  if (Failed(status)) return status;
  KeyHandle key;
  status = BCryptGenerateKeyPair(provider.get(), key.out(), 521, 0);
  if (Failed(status)) return status;
  status = BCryptFinalizeKeyPair(key.get(), 0);
  if (Failed(status)) return status;
  SecretBytes exportedPublic, exportedPrivate;
  status = ExportBlob(key.get(), BCRYPT_ECCPUBLIC_BLOB, exportedPublic);
  if (Failed(status)) return status;
  status = ExportBlob(key.get(), BCRYPT_ECCPRIVATE_BLOB, exportedPrivate);
  if (Failed(status)) return status;
  exportedPublic.HandTo(publicBlob);
  exportedPrivate.HandTo(privateBlob);
  return status;
}

NtStatus Win32Cng::DeriveSharedSecretSha512(std::span<const uint8_t> ownPrivateBlob,
                                            std::span<const uint8_t> peerPublicBlob, std::vector<uint8_t>& secret) {
  ProviderHandle provider;
  NTSTATUS status = OpenProvider(BCRYPT_ECDH_P521_ALGORITHM, provider);
  if (Failed(status)) return status;
  KeyHandle own, peer;
  status = ImportBlob(provider.get(), BCRYPT_ECCPRIVATE_BLOB, ownPrivateBlob, own);
  if (Failed(status)) return status;
  status = ImportBlob(provider.get(), BCRYPT_ECCPUBLIC_BLOB, peerPublicBlob, peer);
  if (Failed(status)) return status;
  SecretHandle agreed;
  status = BCryptSecretAgreement(own.get(), peer.get(), agreed.out(), 0);
  if (Failed(status)) return status;
  return DeriveSha512(agreed.get(), secret);
}

NtStatus Win32Cng::AesProperties(AesChaining chaining, uint32_t& blockLength, uint32_t& maxKeyLengthBits) {
  ProviderHandle provider;
  NTSTATUS status = OpenAes(chaining, provider);
  if (Failed(status)) return status;
  DWORD block = 0;
  status = GetProperty(provider.get(), BCRYPT_BLOCK_LENGTH, block);
  if (Failed(status)) return status;
  BCRYPT_KEY_LENGTHS_STRUCT keyLengths{};
  status = GetProperty(provider.get(), BCRYPT_KEY_LENGTHS, keyLengths);
  if (Failed(status)) return status;
  blockLength = block;
  maxKeyLengthBits = keyLengths.dwMaxLength;
  return status;
}

NtStatus Win32Cng::AesEncrypt(AesChaining chaining, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                              bool pkcs7Padding, std::span<const uint8_t> input, std::vector<uint8_t>& output,
                              bool sizeOnly) {
  return AesTransform(BCryptEncrypt, chaining, key, iv, pkcs7Padding, input, output, sizeOnly);
}

NtStatus Win32Cng::AesDecrypt(AesChaining chaining, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                              bool pkcs7Padding, std::span<const uint8_t> input, std::vector<uint8_t>& output) {
  return AesTransform(BCryptDecrypt, chaining, key, iv, pkcs7Padding, input, output, false);
}

}  // namespace platform::win32
