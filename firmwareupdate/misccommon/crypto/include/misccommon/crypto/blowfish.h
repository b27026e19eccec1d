// Blowfish as the session driver speaks it: the standard cipher and key schedule, except that
// keys are cut to 16 bytes, and an 8-byte block is two 32-bit words read little-endian from
// memory, left word first (published vectors, written as big-endian words, need their bytes
// swapped per word).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace MiscCommon {

inline constexpr size_t kBlowfishBlockSize = 8;
inline constexpr size_t kBlowfishMaxKeySize = 16;

struct BlowfishContext {
  std::array<uint32_t, 18> p;
  std::array<std::array<uint32_t, 256>, 4> s;
};
static_assert(sizeof(BlowfishContext) == 4168, "the driver channel allocates and wipes 4,168 bytes");

// Keys the context. Fails (false) without a context or with an empty key; bytes past the 16th
// are ignored.
[[nodiscard]] bool BlowfishInitialize(BlowfishContext* context, std::span<const uint8_t> key);

// Encipher or decipher in place a run of whole 8-byte blocks, each on its own (ECB). Fail (false,
// data untouched) without a context, or when the run is empty or not a multiple of 8 bytes.
[[nodiscard]] bool BlowfishEncipher(const BlowfishContext* context, std::span<uint8_t> blocks);
[[nodiscard]] bool BlowfishDecipher(const BlowfishContext* context, std::span<uint8_t> blocks);

// One block as its two words (left, right).
void BlowfishEncipherWords(const BlowfishContext& context, uint32_t& left, uint32_t& right);
void BlowfishDecipherWords(const BlowfishContext& context, uint32_t& left, uint32_t& right);

}  // namespace MiscCommon
