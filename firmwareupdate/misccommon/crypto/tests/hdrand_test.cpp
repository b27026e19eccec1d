#include "misccommon/crypto/hdrand.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <vector>

namespace MiscCommon {
namespace {

// Written out byte by byte from the published description, with OpenSSL's SHA-1.
std::array<uint8_t, 20> ReferenceSeed(uint64_t counter, const std::array<uint16_t, 8>& systemTime) {
  std::vector<uint8_t> seed;
  for (int i = 0; i < 8; ++i) {
    seed.push_back(static_cast<uint8_t>(counter >> (8 * i)));
  }
  for (uint16_t field : systemTime) {
    seed.push_back(static_cast<uint8_t>(field));
    seed.push_back(static_cast<uint8_t>(field >> 8));
  }
  std::array<uint8_t, 20> state;
  SHA1(seed.data(), seed.size(), state.data());
  return state;
}

TEST(Hdrand, DrawsFollowTheStateAndIndexRule) {
  const uint64_t counter = 0x0000001234ABCDEFull;
  const SystemTime utc{2024, 5, 3, 16, 9, 41, 7, 512};
  HdrandState generator;
  hdrand_init(generator, counter, utc);

  std::array<uint8_t, 20> state = ReferenceSeed(counter, {2024, 5, 3, 16, 9, 41, 7, 512});
  // Index 16 would read past byte 19, so every fifth draw goes back to 0.
  const uint32_t indexOfDraw[] = {0, 4, 8, 12, 0, 4, 8, 12, 0, 4};
  for (size_t draw = 0; draw < std::size(indexOfDraw); ++draw) {
    SCOPED_TRACE(draw);
    const uint32_t i = indexOfDraw[draw];
    const uint32_t expected = state[i] | state[i + 1] << 8 | state[i + 2] << 16 | uint32_t{state[i + 3]} << 24;
    EXPECT_EQ(hdrand(generator), expected);

    std::vector<uint8_t> next(state.begin() + 2, state.begin() + 18);
    for (int b = 0; b < 4; ++b) {
      next.push_back(static_cast<uint8_t>(i >> (8 * b)));
    }
    SHA1(next.data(), next.size(), state.data());
    EXPECT_EQ(generator.state, state);
    EXPECT_EQ(generator.index, (i + 4) % 20);
  }
}

TEST(Hdrand, SeedDependsOnCounterAndEveryTimeField) {
  HdrandState base, other;
  hdrand_init(base, 1, SystemTime{});
  hdrand_init(other, 2, SystemTime{});
  EXPECT_NE(base.state, other.state);
  hdrand_init(other, 1, SystemTime{.milliseconds = 1});
  EXPECT_NE(base.state, other.state);
  hdrand_init(other, 1, SystemTime{.dayOfWeek = 1});
  EXPECT_NE(base.state, other.state);
}

TEST(Hdrand, TestFailsOnlyBeforeSeeding) {
  HdrandState generator;
  EXPECT_EQ(hdrand_test(generator), -1);
  hdrand_init(generator, 0, SystemTime{});
  EXPECT_EQ(hdrand_test(generator), 0);
  const HdrandState before = generator;
  EXPECT_EQ(hdrand_test(generator), 0);
  EXPECT_EQ(generator.state, before.state);  // the test draws nothing
}

}  // namespace
}  // namespace MiscCommon
