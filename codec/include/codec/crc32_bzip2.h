// CRC-32/BZIP2: polynomial 0x04C11DB7 processed most significant bit first, initial value
// 0xFFFFFFFF, final value inverted; check value 0xFC891918 over "123456789". Not zlib's CRC-32,
// which is the reflected variant.
#pragma once

#include <cstdint>
#include <span>

namespace codec {

// Incremental form: feed pieces in order, then take the value.
class Crc32Bzip2 {
 public:
  void Update(std::span<const uint8_t> data);
  uint32_t Finish() const { return ~state_; }

 private:
  uint32_t state_ = 0xFFFFFFFFu;
};

uint32_t ComputeCrc32Bzip2(std::span<const uint8_t> data);

// One byte at a time from the single table; the reference the fast path is tested against.
uint32_t ComputeCrc32Bzip2Bytewise(std::span<const uint8_t> data);

}  // namespace codec
