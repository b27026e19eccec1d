// The keys of the simulated notebook's keyboard (IBM PC scan code set 1) and the characters the
// US English layout gives them: enough to type a password as a user would, key by key.
#pragma once

#include <cstdint>
#include <optional>

namespace simulator::keyboard {

struct KeyStroke {
  uint8_t scanCode = 0;
  bool shift = false;
  uint16_t virtualKey = 0;  // the Windows virtual-key code of the key
};

// The key that types `character`, or nothing for a character no key types.
std::optional<KeyStroke> KeyFor(char character);

// The character the key types, or 0 when it types none.
char CharacterOf(uint8_t scanCode, bool shift);

}  // namespace simulator::keyboard
