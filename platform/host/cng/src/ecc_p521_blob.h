// CNG's ECDH P-521 key blobs (BCRYPT_ECCKEY_BLOB header followed by the key values):
//   [0] ULONG dwMagic   BCRYPT_ECDH_PUBLIC_P521_MAGIC "ECK5" or BCRYPT_ECDH_PRIVATE_P521_MAGIC "ECK6"
//   [4] ULONG cbKey     66, the bytes of one 521-bit value
//   [8] X[cbKey], Y[cbKey] (ECCPUBLICBLOB), then d[cbKey] (ECCPRIVATEBLOB); each big-endian
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace platform::host {

inline constexpr uint32_t kEcdhPublicP521Magic = 0x354B4345;
inline constexpr uint32_t kEcdhPrivateP521Magic = 0x364B4345;
inline constexpr uint32_t kP521ValueBytes = 66;

using P521Value = std::array<uint8_t, kP521ValueBytes>;  // big-endian

struct EccP521Key {
  P521Value x{}, y{};
  P521Value d{};  // only in a private blob
};

std::vector<uint8_t> BuildEccPublicBlob(const EccP521Key& key);
std::vector<uint8_t> BuildEccPrivateBlob(const EccP521Key& key);

// False unless the blob has the expected magic, cbKey 66 and exactly the values that follow.
bool ParseEccPublicBlob(std::span<const uint8_t> blob, EccP521Key& key);
bool ParseEccPrivateBlob(std::span<const uint8_t> blob, EccP521Key& key);

}  // namespace platform::host
