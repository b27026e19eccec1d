#include "simulator/keyboard/us_keyboard.h"

#include <string_view>

namespace simulator::keyboard {
namespace {

// One row of keys with consecutive scan codes, as typed without and with Shift.
struct KeyRow {
  uint8_t firstScanCode;
  std::string_view plain;
  std::string_view shifted;
};

constexpr KeyRow kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
};

// VK_OEM_* of the punctuation keys (WinUser.h), in the order of `kPunctuation`.
constexpr std::string_view kPunctuation = "-=[];'`\\,./";
constexpr uint16_t kPunctuationKeys[] = {0xBD, 0xBB, 0xDB, 0xDD, 0xBA, 0xDE, 0xC0, 0xDC, 0xBC, 0xBE, 0xBF};

uint16_t VirtualKeyOf(char plain) {
  if (plain >= 'a' && plain <= 'z') return static_cast<uint16_t>(plain - 'a' + 'A');
  if ((plain >= '0' && plain <= '9') || plain == ' ') return static_cast<uint16_t>(plain);
  const size_t index = kPunctuation.find(plain);
  return index != std::string_view::npos ? kPunctuationKeys[index] : 0;
}

}  // namespace

std::optional<KeyStroke> KeyFor(char character) {
  for (const KeyRow& row : kRows) {
    for (size_t i = 0; i < row.plain.size(); ++i) {
      const bool plain = row.plain[i] == character;
      if (!plain && row.shifted[i] != character) continue;
      return KeyStroke{static_cast<uint8_t>(row.firstScanCode + i), !plain, VirtualKeyOf(row.plain[i])};
    }
  }
  return std::nullopt;
}

char CharacterOf(uint8_t scanCode, bool shift) {
  for (const KeyRow& row : kRows) {
    if (scanCode >= row.firstScanCode && scanCode - row.firstScanCode < row.plain.size()) {
      return (shift ? row.shifted : row.plain)[scanCode - row.firstScanCode];
    }
  }
  return 0;
}

}  // namespace simulator::keyboard
