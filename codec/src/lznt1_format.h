// Wire constants of LZNT1 shared by the encoder and the decoder.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace codec::lznt1 {

inline constexpr uint16_t kChunkSizeMask = 0x0FFF;        // body size - 1
inline constexpr uint16_t kSignature = 0x3000;            // bits 12-14 = 3
inline constexpr uint16_t kCompressedFlag = 0x8000;
inline constexpr size_t kMinMatch = 3;
inline constexpr size_t kLiteralsPerFlagByte = 8;

// Displacement bits of a back-reference made after `position` bytes of the chunk: the fewest
// (at least 4, at most 12) that reach back to the chunk's first byte. Position 0 gives 12; any
// reference there reaches before the chunk and is rejected by the caller.
inline unsigned DisplacementBits(size_t position) {
  const unsigned bits = static_cast<unsigned>(std::bit_width(position - 1));
  return std::clamp(bits, 4u, 12u);
}

inline size_t MaxMatchLength(size_t position) {
  return (size_t{1} << (16 - DisplacementBits(position))) + kMinMatch - 1;
}

}  // namespace codec::lznt1
