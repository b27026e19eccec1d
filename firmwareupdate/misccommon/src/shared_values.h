// Values shared with the driver that the program builds at run time from 32-bit constants.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace MiscCommon {

template <size_t Words>
std::array<uint8_t, Words * 4> LittleEndianBytes(const std::array<uint32_t, Words>& words) {
  std::array<uint8_t, Words * 4> bytes{};
  for (size_t i = 0; i < Words; ++i) {
    for (size_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(words[i] >> (8 * b));
  }
  return bytes;
}

// The session driver's 16-byte authentication key.
inline std::array<uint8_t, 16> AuthenticationKey() {
  return LittleEndianBytes<4>({0x4B564C41, 0x52574D43, 0x0F1E2D3C, 0x8A9B7C6D});
}

// The 8-byte confirmation text of the Ini3 reply.
inline std::array<uint8_t, 8> ConfirmationText() { return LittleEndianBytes<2>({0x6E4C564B, 0x214B4F6B}); }

// The IV of the capsule-0040 key transport.
inline std::array<uint8_t, 16> WrapIv() { return LittleEndianBytes<4>({0x76726F4B, 0x746E616C, 0x70617257, 0x21564920}); }

}  // namespace MiscCommon
