// Longest back-reference at every position of one LZNT1 chunk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/lznt1.h"

namespace codec::lznt1 {

struct Match {
  uint16_t length = 0;        // 0 when no match of at least kMinMatch bytes exists
  uint16_t displacement = 0;
};

// Searches every earlier position of the chunk with the same three leading bytes (hash chains,
// no depth limit), so the length found is the true longest one allowed at that position: capped
// by the length field the position's split leaves and by the chunk's end. Every shorter length
// from the same displacement is then available too, which is what the optimal parse relies on.
class MatchFinder {
 public:
  // `matches` must hold chunk.size() entries; chunk.size() <= kLznt1ChunkSize.
  void FindLongestMatches(std::span<const uint8_t> chunk, std::span<Match> matches);

  static constexpr unsigned kHashBits = 13;

 private:
  static constexpr int16_t kNone = -1;

  std::array<int16_t, size_t{1} << kHashBits> head_{};
  std::array<int16_t, kLznt1ChunkSize> previous_{};
};

}  // namespace codec::lznt1
