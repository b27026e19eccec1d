// How a session protects a message capsule: [0] payload length, [4] capsule size, [8] session id,
// [12] the payload area (capsule size - 16 bytes), 4 zero bytes at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "simulator/driver/simulated_driver.h"

namespace simulator::driver {

class CapsuleCipher {
 public:
  virtual ~CapsuleCipher() = default;
  // The capsule size for a payload of `payloadLength` bytes, by the kind's rule.
  virtual uint32_t CapsuleSize(uint32_t payloadLength) const = 0;
  // The request's plain payload from its area; false when the area does not decipher to exactly
  // `payloadLength` bytes.
  virtual bool Open(std::span<const uint8_t> area, uint32_t payloadLength, std::vector<uint8_t>& payload) const = 0;
  // The reply's area (CapsuleSize(payload.size()) - 16 bytes).
  virtual std::vector<uint8_t> Seal(std::span<const uint8_t> payload) const = 0;
};

// Kind 1: blocks of 8 bytes; size ((length - 1) AND NOT 7) + 24 in 32-bit arithmetic.
uint32_t Kind1CapsuleSize(uint32_t payloadLength);
// Kind 2: AES-CBC with PKCS#7 padding; 16 for an empty payload.
uint32_t Kind2CapsuleSize(uint32_t payloadLength);

// Plain traffic (encryption off): the kind's size rule, the payload as it stands.
std::unique_ptr<CapsuleCipher> MakePlainCipher(DriverKind kind);
// Kind 1: Blowfish with the session key both ways.
std::unique_ptr<CapsuleCipher> MakeBlowfishCipher(std::span<const uint8_t> sessionKey);
// Kind 2: requests under the application channel, replies under the driver channel.
std::unique_ptr<CapsuleCipher> MakeAesCipher(std::span<const uint8_t> applicationKey,
                                             std::span<const uint8_t> applicationIv,
                                             std::span<const uint8_t> driverKey, std::span<const uint8_t> driverIv);

}  // namespace simulator::driver
