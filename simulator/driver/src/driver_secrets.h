// Values the driver shares with the program. The driver keeps its own copy: the program builds
// its copy at run time from the same 32-bit words.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace simulator::driver {

template <size_t Words>
constexpr std::array<uint8_t, Words * 4> LittleEndianWords(const std::array<uint32_t, Words>& words) {
  std::array<uint8_t, Words * 4> bytes{};
  for (size_t i = 0; i < Words * 4; ++i) bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
  return bytes;
}

// Kind 1: key of the HMAC-SHA-1 proofs, and the text the driver enciphers with the session key.
inline constexpr auto kAuthenticationKey = LittleEndianWords<4>({0x4B564C41, 0x52574D43, 0x0F1E2D3C, 0x8A9B7C6D});
inline constexpr auto kConfirmationText = LittleEndianWords<2>({0x6E4C564B, 0x214B4F6B});  // "KVLnkOK!"

// Kind 2: IV of the key wrap, and the check strings of the third phase (31 bytes each).
inline constexpr auto kWrapIv = LittleEndianWords<4>({0x76726F4B, 0x746E616C, 0x70617257, 0x21564920});
inline constexpr std::string_view kApplicationCheckString = "Link Token HST-Device Vavadorar";
inline constexpr std::string_view kDriverCheckString = "Link Token Device-HST Vavadorar";

// Phase tags: "Ini1", "Ini2", "Ini3" in memory order.
inline constexpr uint32_t kPhaseTags[3] = {0x31696E49, 0x32696E49, 0x33696E49};

}  // namespace simulator::driver
