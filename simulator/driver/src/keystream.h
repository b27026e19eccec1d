// The kind-2 driver's scramble of misc packets: Marsaglia's xorshift128 seeded from the request's
// seed word; each run over a buffer starts with a fresh step, so bytes left over from a request
// whose length is not a multiple of 4 are dropped.
#pragma once

#include <cstdint>
#include <span>

namespace simulator::driver {

class Keystream {
 public:
  explicit Keystream(uint32_t seed);
  void Apply(std::span<uint8_t> bytes);

 private:
  uint32_t Step();
  uint32_t x_, y_, z_, w_;
};

}  // namespace simulator::driver
