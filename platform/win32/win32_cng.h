// The CNG port on bcrypt with the "Microsoft Primitive Provider". Every call opens its provider
// and releases every handle it made before returning, on every path.
#pragma once

#include "platform/cng.h"

namespace platform::win32 {

class Win32Cng final : public Cng {
 public:
  NtStatus GenerateRandom(std::span<uint8_t> bytes) override;
  NtStatus GenerateEcdhP521KeyPair(std::vector<uint8_t>& publicBlob, std::vector<uint8_t>& privateBlob) override;
  NtStatus DeriveSharedSecretSha512(std::span<const uint8_t> ownPrivateBlob, std::span<const uint8_t> peerPublicBlob,
                                    std::vector<uint8_t>& secret) override;
  NtStatus AesProperties(AesChaining chaining, uint32_t& blockLength, uint32_t& maxKeyLengthBits) override;
  // BCryptEncrypt/BCryptDecrypt update the IV buffer in place; they get a copy of `iv`.
  NtStatus AesEncrypt(AesChaining chaining, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                      bool pkcs7Padding, std::span<const uint8_t> input, std::vector<uint8_t>& output,
                      bool sizeOnly = false) override;
  NtStatus AesDecrypt(AesChaining chaining, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                      bool pkcs7Padding, std::span<const uint8_t> input, std::vector<uint8_t>& output) override;
};

}  // namespace platform::win32
