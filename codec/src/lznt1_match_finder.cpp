#include "lznt1_match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "lznt1_format.h"

namespace codec::lznt1 {
namespace {

unsigned Hash3(const uint8_t* p) {
  const uint32_t key = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
  return (key * 2654435761u) >> (32 - MatchFinder::kHashBits);
}

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Length of the common prefix of `a` and `b`, at most `limit`; both must have `limit` bytes.
size_t CommonPrefix(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
  while (limit - n >= 8) {
    const uint64_t diff = Load64(a + n) ^ Load64(b + n);
    // Little-endian loads: the first differing byte is the lowest set byte.
    if (diff != 0) return n + static_cast<size_t>(std::countr_zero(diff)) / 8;
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

void MatchFinder::FindLongestMatches(std::span<const uint8_t> chunk, std::span<Match> matches) {
  const uint8_t* data = chunk.data();
  const size_t size = chunk.size();
  head_.fill(kNone);
  for (size_t p = 0; p < size; ++p) {
    matches[p] = Match{};
    if (size - p < kMinMatch) continue;
    const unsigned hash = Hash3(data + p);
    const size_t limit = std::min(MaxMatchLength(p), size - p);
    size_t bestLength = 0;
    size_t bestDisplacement = 0;
    for (int16_t candidate = head_[hash]; candidate != kNone; candidate = previous_[candidate]) {
      const uint8_t* from = data + candidate;
      // A candidate can only win if it also matches at the current best length.
      if (bestLength != 0 && from[bestLength] != data[p + bestLength]) continue;
      const size_t length = CommonPrefix(from, data + p, limit);
      if (length > bestLength) {
        bestLength = length;
        bestDisplacement = p - static_cast<size_t>(candidate);
        if (length == limit) break;
      }
    }
    if (bestLength >= kMinMatch) {
      matches[p] = Match{static_cast<uint16_t>(bestLength), static_cast<uint16_t>(bestDisplacement)};
    }
    previous_[p] = head_[hash];
    head_[hash] = static_cast<int16_t>(p);
  }
}

}  // namespace codec::lznt1
