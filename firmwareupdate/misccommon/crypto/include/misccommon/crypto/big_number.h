// Big numbers of the session's key agreement: 33 32-bit words, least significant first (132
// bytes, little-endian), room for a 1024-bit modulus and a carry word. Values below 2^1024 have
// a zero top word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/byte_reader.h"

namespace MiscCommon {

struct BigNumber {
  static constexpr size_t kWords = 33;
  static constexpr size_t kBytes = kWords * 4;

  std::array<uint32_t, kWords> words{};

  // The low words given, the rest zero; words past the 33rd are ignored.
  static BigNumber FromWords(std::span<const uint32_t> low);
  // 132 bytes, little-endian words; a short read marks the reader failed and gives zero.
  static BigNumber Read(base::ByteReader& reader);
  void Write(base::ByteWriter& writer) const;
  std::vector<uint8_t> ToBytes() const;

  bool IsZero() const;
  friend bool operator==(const BigNumber&, const BigNumber&) = default;
};

// The 1024-bit MODP prime of RFC 2409 (Second Oakley Group); its generator is 2.
const BigNumber& OakleyGroup2Prime();
inline constexpr uint32_t kOakleyGroup2Generator = 2;

// result = 2^exponent mod modulus and result = base^exponent mod modulus. The modulus must be
// odd, greater than 1 and below 2^1024 (zero top word); otherwise they fail (false) and leave the
// result alone. Base and exponent may be any 33-word value (a base >= modulus is reduced).
// The arithmetic follows the exponent's length, not its bit values; the window table lookups
// are not hardened against cache timing.
[[nodiscard]] bool pow2mod(BigNumber& result, const BigNumber& exponent, const BigNumber& modulus);
[[nodiscard]] bool powmod(BigNumber& result, const BigNumber& base, const BigNumber& exponent,
                          const BigNumber& modulus);

}  // namespace MiscCommon
