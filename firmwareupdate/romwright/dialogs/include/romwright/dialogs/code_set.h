// A set of 128 codes as the BIOS sends it: 16 bytes, bit n % 8 of byte n / 8 for code n. It holds
// the characters (MF030B) or the keyboard scan codes (MF0308) a password may contain.
#pragma once

#include <array>
#include <cstdint>

namespace romwright {

struct CodeSet128 {
  std::array<uint8_t, 16> bytes{};

  // Codes of 128 and above are never in the set.
  constexpr bool Contains(uint32_t code) const { return code < 128 && (bytes[code / 8] >> (code % 8) & 1) != 0; }
};

// Used when the BIOS does not send its scan-code set: scan codes 0x01 to 0x0B, 0x10 to 0x19,
// 0x1E to 0x26 and 0x2C to 0x32.
inline constexpr CodeSet128 kDefaultScanCodeSet{{0xFE, 0x0F, 0xFF, 0xC3, 0x7F, 0xF0, 0x07}};

}  // namespace romwright
