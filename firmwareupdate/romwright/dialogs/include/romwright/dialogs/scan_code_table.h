// The printable keys of the IBM PC keyboard (scan code set 1) with the characters the US English
// layout gives them. The password is typed as the BIOS would see it from the keyboard, so this
// table, not the active Windows layout, decides which character a key enters.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace romwright {

struct ScanCodeKey {
  uint8_t scanCode;
  char16_t unshifted;
  char16_t shifted;
};

// 48 rows: 0x02 to 0x0D, 0x10 to 0x1B, 0x1E to 0x29, 0x2B to 0x35 and 0x39 (space).
std::span<const ScanCodeKey> ScanCodeTable();

// The key's character, or nothing for a scan code that is not in the table.
std::optional<char16_t> CharacterForScanCode(uint32_t scanCode, bool shifted);

}  // namespace romwright
