#include "platform/host/host_cng.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <limits>

#include "ecc_p521_blob.h"
#include "openssl_aes_cbc.h"
#include "openssl_ecdh_p521.h"

namespace platform::host {
namespace {

constexpr uint32_t kAesMaxKeyBits = 256;
constexpr size_t kSha512Bytes = 64;

using Block = std::array<uint8_t, kAesBlockBytes>;

// Empties `bytes` after wiping them: clear() alone leaves them in the storage the vector keeps.
void WipeAndClear(std::vector<uint8_t>& bytes) {
  OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}

// CNG takes no IV as the zero block and refuses any length but the block length.
bool CopyIv(std::span<const uint8_t> iv, Block& copy) {
  copy.fill(0);
  if (iv.empty()) return true;
  if (iv.size() != copy.size()) return false;
  std::copy(iv.begin(), iv.end(), copy.begin());
  return true;
}

size_t PaddedSize(size_t plainSize) { return (plainSize / kAesBlockBytes + 1) * kAesBlockBytes; }

// The PKCS#7 pad length of a deciphered text, 0 when the padding is malformed.
size_t Pkcs7PadLength(std::span<const uint8_t> plain) {
  if (plain.empty()) return 0;
  const size_t pad = plain.back();
  if (pad == 0 || pad > kAesBlockBytes) return 0;
  const bool uniform = std::all_of(plain.end() - static_cast<std::ptrdiff_t>(pad), plain.end(),
                                   [pad](uint8_t b) { return b == pad; });
  return uniform ? pad : 0;
}

bool Sha512(std::span<const uint8_t> data, std::vector<uint8_t>& digest) {
  digest.assign(kSha512Bytes, 0);
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha512(), nullptr) != 1 ||
      length != kSha512Bytes) {
    ERR_clear_error();
    WipeAndClear(digest);
    return false;
  }
  return true;
}

}  // namespace

NtStatus HostCng::GenerateRandom(std::span<uint8_t> bytes) {
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return kStatusInvalidParameter;
  if (bytes.empty()) return kStatusSuccess;
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    ERR_clear_error();
    return kStatusUnsuccessful;
  }
  return kStatusSuccess;
}

NtStatus HostCng::GenerateEcdhP521KeyPair(std::vector<uint8_t>& publicBlob, std::vector<uint8_t>& privateBlob) {
  EccP521Key key;
  const bool ok = GenerateP521Key(key);
  if (ok) {
    publicBlob = BuildEccPublicBlob(key);
    privateBlob = BuildEccPrivateBlob(key);
  }
  OPENSSL_cleanse(key.d.data(), key.d.size());
  return ok ? kStatusSuccess : kStatusUnsuccessful;
}

NtStatus HostCng::DeriveSharedSecretSha512(std::span<const uint8_t> ownPrivateBlob,
                                           std::span<const uint8_t> peerPublicBlob, std::vector<uint8_t>& secret) {
  EccP521Key own, peer;
  const bool parsed = ParseEccPrivateBlob(ownPrivateBlob, own) && ParseEccPublicBlob(peerPublicBlob, peer);
  std::vector<uint8_t> agreed;
  const bool agreedOk = parsed && AgreeP521Secret(own, peer, agreed);
  const bool hashed = agreedOk && Sha512(agreed, secret);
  OPENSSL_cleanse(own.d.data(), own.d.size());
  OPENSSL_cleanse(agreed.data(), agreed.size());
  if (!agreedOk) return kStatusInvalidParameter;  // what BCryptImportKeyPair answers for a bad blob or point
  return hashed ? kStatusSuccess : kStatusUnsuccessful;
}

NtStatus HostCng::AesProperties(AesChaining /*chaining*/, uint32_t& blockLength, uint32_t& maxKeyLengthBits) {
  blockLength = kAesBlockBytes;
  maxKeyLengthBits = kAesMaxKeyBits;
  return kStatusSuccess;
}

// Both chaining values are CBC: it is the "AES" provider's default.
NtStatus HostCng::AesEncrypt(AesChaining /*chaining*/, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                             bool pkcs7Padding, std::span<const uint8_t> input, std::vector<uint8_t>& output,
                             bool sizeOnly) {
  Block ivCopy;
  if (!IsAesKeySize(key.size()) || !CopyIv(iv, ivCopy)) return kStatusInvalidParameter;
  if (!pkcs7Padding && input.size() % kAesBlockBytes != 0) return kStatusInvalidBufferSize;
  const size_t outputSize = pkcs7Padding ? PaddedSize(input.size()) : input.size();
  output.assign(outputSize, 0);
  if (sizeOnly) return kStatusSuccess;

  std::copy(input.begin(), input.end(), output.begin());
  const uint8_t pad = static_cast<uint8_t>(outputSize - input.size());
  std::fill(output.begin() + static_cast<std::ptrdiff_t>(input.size()), output.end(), pad);
  if (!AesCbcTransform(true, key, ivCopy, output, output)) {
    WipeAndClear(output);
    return kStatusUnsuccessful;
  }
  return kStatusSuccess;
}

NtStatus HostCng::AesDecrypt(AesChaining /*chaining*/, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                             bool pkcs7Padding, std::span<const uint8_t> input, std::vector<uint8_t>& output) {
  Block ivCopy;
  if (!IsAesKeySize(key.size()) || !CopyIv(iv, ivCopy)) return kStatusInvalidParameter;
  if (input.size() % kAesBlockBytes != 0) return kStatusInvalidBufferSize;
  std::vector<uint8_t> plain(input.size());
  if (!AesCbcTransform(false, key, ivCopy, input, plain)) {
    WipeAndClear(plain);  // a failure can come after part of the text was deciphered
    return kStatusUnsuccessful;
  }
  if (pkcs7Padding) {
    const size_t pad = Pkcs7PadLength(plain);
    if (pad == 0) {
      WipeAndClear(plain);
      return kStatusDataError;
    }
    plain.resize(plain.size() - pad);
  }
  output = std::move(plain);
  return kStatusSuccess;
}

}  // namespace platform::host
