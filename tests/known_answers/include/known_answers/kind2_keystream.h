// Test data for both sides of the driver channel: known answers worked out apart from every C++
// implementation, so that the program and the simulator cannot agree on a wrong constant.
#pragma once

#include <array>
#include <cstdint>

namespace known_answers {

// The kind-2 keystream's first words per seed, computed by these Python lines:
//   M = 0xFFFFFFFF
//   def words(s, n):
//       x, y = (s * 0x6C078965 + 0x00269EC3) & M, (s * 0x629975F6 + 0x04BC2BF4) & M
//       z, w = (s * 0x7FE23F8B + 0xF5A2D1DF) & M, (s * 0x2904A1D8 + 0xE151C543) & M
//       out = []
//       for _ in range(n):
//           t = (x ^ (x << 11)) & M
//           x, y, z = y, z, w
//           w = (w ^ (w >> 19) ^ t ^ (t >> 8)) & M
//           out.append(w)
//       return out
struct KeystreamAnswer {
  uint32_t seed;
  std::array<uint32_t, 4> words;
};
constexpr KeystreamAnswer kKeystreamAnswers[] = {
    {0x00000000, {0xD5B58F2C, 0x30B3FDE5, 0xD37CFE05, 0xBC6842F4}},
    {0x00000001, {0x17246111, 0xDDB4C8EE, 0x80E79C73, 0x39305DCB}},
    {0x12345678, {0x40BFF383, 0x6C0D5EEB, 0xD19D0B18, 0x89ED1382}},
    {0xFFFFFFFF, {0xD49464D9, 0x63AEB6F0, 0x128DDAE3, 0xC30AF5A2}},
};

}  // namespace known_answers
