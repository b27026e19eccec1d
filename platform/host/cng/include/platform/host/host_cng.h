// CNG on the host with OpenSSL, byte-exact with the "Microsoft Primitive Provider": the same key
// blobs, the same derived secret and ciphertext for the same inputs, and CNG's failure statuses
// where the channel can meet them.
#pragma once

#include "platform/cng.h"

namespace platform::host {

class HostCng final : public Cng {
 public:
  NtStatus GenerateRandom(std::span<uint8_t> bytes) override;
  NtStatus GenerateEcdhP521KeyPair(std::vector<uint8_t>& publicBlob, std::vector<uint8_t>& privateBlob) override;
  // CNG's "HASH" KDF: SHA-512 over KDF_SECRET_PREPEND, the agreed secret, KDF_SECRET_APPEND; the
  // channel passes neither, so nothing is added. The secret is Z of SP 800-56A: the x coordinate,
  // big-endian, padded to 66 bytes with its leading zeros. (Only the raw-secret KDF "TRUNCATE"
  // hands Z out reversed, little-endian.)
  NtStatus DeriveSharedSecretSha512(std::span<const uint8_t> ownPrivateBlob, std::span<const uint8_t> peerPublicBlob,
                                    std::vector<uint8_t>& secret) override;
  NtStatus AesProperties(AesChaining chaining, uint32_t& blockLength, uint32_t& maxKeyLengthBits) override;
  // The IV is used from a copy (CNG would update the caller's buffer in place). An empty IV is
  // CBC's all-zero start value, as a fresh CNG key has without one.
  NtStatus AesEncrypt(AesChaining chaining, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                      bool pkcs7Padding, std::span<const uint8_t> input, std::vector<uint8_t>& output,
                      bool sizeOnly = false) override;
  NtStatus AesDecrypt(AesChaining chaining, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                      bool pkcs7Padding, std::span<const uint8_t> input, std::vector<uint8_t>& output) override;
};

}  // namespace platform::host
