// Byte helpers for the crypto tests: hex text and random data with a fixed seed.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace MiscCommon::test {

inline std::vector<uint8_t> Hex(std::string_view text) {
  auto nibble = [](char c) {
    return static_cast<uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  };
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(nibble(text[i]) << 4 | nibble(text[i + 1])));
  }
  return bytes;
}

inline std::vector<uint8_t> Ascii(std::string_view text) {
  return {text.begin(), text.end()};
}

class RandomBytes {
 public:
  explicit RandomBytes(uint32_t seed) : engine_(seed) {}

  std::vector<uint8_t> Next(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
      b = static_cast<uint8_t>(engine_());
    }
    return bytes;
  }
  size_t Size(size_t low, size_t high) { return std::uniform_int_distribution<size_t>(low, high)(engine_); }
  uint32_t Word() { return static_cast<uint32_t>(engine_()); }

 private:
  std::mt19937 engine_;
};

}  // namespace MiscCommon::test
