// The session's random source: a 20-byte SHA-1 state and a byte index. Seeded from a
// performance-counter value and the UTC system time that the caller reads, so that a test can
// replay it. One generator serves the whole process; keeping it is the caller's business. Not
// thread-safe.
#pragma once

#include <array>
#include <cstdint>

namespace MiscCommon {

// SYSTEMTIME, field for field (16 bytes, little-endian).
struct SystemTime {
  uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
  uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

struct HdrandState {
  std::array<uint8_t, 20> state{};
  uint32_t index = 0;
  bool seeded = false;
};

// state = SHA-1(counter as 8 little-endian bytes || the 16-byte system time), index = 0.
void hdrand_init(HdrandState& generator, uint64_t performanceCounter, const SystemTime& utc);

// 0 when the generator is seeded, -1 (failure) when it is not. Draws nothing.
int hdrand_test(const HdrandState& generator);

// One 32-bit draw: the little-endian word at the index (reset to 0 once index + 4 exceeds 19),
// then state = SHA-1(state bytes 2..17 || index as 32-bit little-endian), index = (index + 4) % 20.
uint32_t hdrand(HdrandState& generator);

}  // namespace MiscCommon
