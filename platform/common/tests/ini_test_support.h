// Small helpers for the INI tests: bytes from narrow or UTF-16 text, and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::common::testing {

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

inline std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// UTF-16 bytes with the byte-order mark of the chosen order.
inline std::vector<uint8_t> Utf16Bytes(std::u16string_view text, bool bigEndian = false) {
  std::vector<uint8_t> bytes = bigEndian ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
  for (char16_t c : text) {
    const auto low = static_cast<uint8_t>(c & 0xFF);
    const auto high = static_cast<uint8_t>(c >> 8);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  return bytes;
}

}  // namespace platform::common::testing
