// The CNG (bcrypt) operations of the capsule-0040 session, with the "Microsoft Primitive Provider"
// semantics: NTSTATUS results (negative = failure), key blobs in CNG's layouts, and byte-exact
// results, so that the host backend (OpenSSL) gives the same bytes as Windows for the same inputs.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/win32_codes.h"

namespace platform {

inline constexpr NtStatus kStatusUnsuccessful = static_cast<NtStatus>(0xC0000001);
inline constexpr NtStatus kStatusNoMemory = static_cast<NtStatus>(0xC0000017);
inline constexpr NtStatus kStatusBufferTooSmall = static_cast<NtStatus>(0xC0000023);
inline constexpr NtStatus kStatusDataError = static_cast<NtStatus>(0xC000003E);  // bad PKCS#7 padding
inline constexpr NtStatus kStatusNotSupported = static_cast<NtStatus>(0xC00000BB);
inline constexpr NtStatus kStatusInvalidBufferSize = static_cast<NtStatus>(0xC0000206);
inline constexpr NtStatus kStatusNotFound = static_cast<NtStatus>(0xC0000225);

enum class AesChaining {
  ProviderDefault,  // what a fresh "AES" provider uses without a "ChainingMode" property (CBC)
  Cbc,              // "ChainingModeCBC" set explicitly
};

class Cng {
 public:
  virtual ~Cng() = default;

  // BCryptGenRandom with the "RNG" algorithm provider.
  virtual NtStatus GenerateRandom(std::span<uint8_t> bytes) = 0;

  // "ECDH_P521": generate a 521-bit key pair, finalise, export ECCPUBLICBLOB and ECCPRIVATEBLOB.
  virtual NtStatus GenerateEcdhP521KeyPair(std::vector<uint8_t>& publicBlob, std::vector<uint8_t>& privateBlob) = 0;

  // Import the own ECCPRIVATEBLOB and the peer's ECCPUBLICBLOB, BCryptSecretAgreement, then
  // BCryptDeriveKey with KDF "HASH" and hash "SHA512" (size queried first).
  virtual NtStatus DeriveSharedSecretSha512(std::span<const uint8_t> ownPrivateBlob,
                                            std::span<const uint8_t> peerPublicBlob,
                                            std::vector<uint8_t>& secret) = 0;

  // "AES" provider properties: "BlockLength" and the largest of "KeyLengths" (bits), read after
  // setting `chaining`.
  virtual NtStatus AesProperties(AesChaining chaining, uint32_t& blockLength, uint32_t& maxKeyLengthBits) = 0;

  // BCryptEncrypt / BCryptDecrypt with a key made from `key`, a copy of `iv`, and PKCS#7 padding
  // (BCRYPT_BLOCK_PADDING) or none. With `sizeOnly` only the output size is computed (the size
  // query of a null output buffer) and `output` is resized to it without data.
  virtual NtStatus AesEncrypt(AesChaining chaining, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                              bool pkcs7Padding, std::span<const uint8_t> input, std::vector<uint8_t>& output,
                              bool sizeOnly = false) = 0;
  virtual NtStatus AesDecrypt(AesChaining chaining, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                              bool pkcs7Padding, std::span<const uint8_t> input, std::vector<uint8_t>& output) = 0;
};

}  // namespace platform
