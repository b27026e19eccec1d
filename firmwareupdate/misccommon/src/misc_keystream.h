// The keystream that scrambles misc packets on a kind-2 driver: Marsaglia's xorshift128 seeded
// from one 32-bit value. A fresh run (request, then reply) starts with a fresh step.
#pragma once

#include <cstdint>
#include <span>

namespace MiscCommon {

class MiscKeystream {
 public:
  explicit MiscKeystream(uint32_t seed)
      : x_(seed * 0x6C078965u + 0x00269EC3u),
        y_(seed * 0x629975F6u + 0x04BC2BF4u),
        z_(seed * 0x7FE23F8Bu + 0xF5A2D1DFu),
        w_(seed * 0x2904A1D8u + 0xE151C543u) {}

  uint32_t Next() {
    const uint32_t t = x_ ^ (x_ << 11);
    x_ = y_;
    y_ = z_;
    z_ = w_;
    w_ = w_ ^ (w_ >> 19) ^ t ^ (t >> 8);
    return w_;
  }

  // A step before bytes 0, 4, 8, ...; byte k takes byte k mod 4 of the word, low byte first.
  void Apply(std::span<uint8_t> bytes) {
    uint32_t word = 0;
    for (size_t k = 0; k < bytes.size(); ++k) {
      if (k % 4 == 0) word = Next();
      bytes[k] ^= static_cast<uint8_t>(word >> (8 * (k % 4)));
    }
  }

 private:
  uint32_t x_, y_, z_, w_;
};

}  // namespace MiscCommon
