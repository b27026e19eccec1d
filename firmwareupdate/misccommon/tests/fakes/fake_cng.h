// A CNG stand-in with CNG's sizes and padding rules but toy arithmetic, so that a test can play
// the driver's side with the same object: "AES" is an XOR stream over key, IV and position with
// real PKCS#7 padding; an "ECDH" key pair is one random 66-byte value used as both blobs, and the
// agreed 64-byte secret is the XOR of the two parties' values (the same from either side).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/cng.h"

namespace misccommon_fakes {

class FakeCng : public platform::Cng {
 public:
  uint32_t blockLength = 16;
  uint32_t maxKeyLengthBits = 256;
  platform::NtStatus keyPairStatus = 0;   // a failure status makes GenerateEcdhP521KeyPair fail
  platform::NtStatus agreementStatus = 0;
  platform::NtStatus randomStatus = 0;
  uint8_t nextRandom = 1;                 // RNG: a counting byte sequence
  uint32_t randomCalls = 0;
  platform::NtStatus lastDecryptStatus = 0;
  // AES over at least this many bytes throws std::bad_alloc, as a backend's output vector does
  // when memory runs out.
  size_t outputThrowsFrom = SIZE_MAX;

  platform::NtStatus GenerateRandom(std::span<uint8_t> bytes) override;
  platform::NtStatus GenerateEcdhP521KeyPair(std::vector<uint8_t>& publicBlob,
                                             std::vector<uint8_t>& privateBlob) override;
  platform::NtStatus DeriveSharedSecretSha512(std::span<const uint8_t> ownPrivateBlob,
                                              std::span<const uint8_t> peerPublicBlob,
                                              std::vector<uint8_t>& secret) override;
  platform::NtStatus AesProperties(platform::AesChaining chaining, uint32_t& block, uint32_t& maxKeyBits) override;
  platform::NtStatus AesEncrypt(platform::AesChaining chaining, std::span<const uint8_t> key,
                                std::span<const uint8_t> iv, bool pkcs7Padding, std::span<const uint8_t> input,
                                std::vector<uint8_t>& output, bool sizeOnly = false) override;
  platform::NtStatus AesDecrypt(platform::AesChaining chaining, std::span<const uint8_t> key,
                                std::span<const uint8_t> iv, bool pkcs7Padding, std::span<const uint8_t> input,
                                std::vector<uint8_t>& output) override;
};

}  // namespace misccommon_fakes
