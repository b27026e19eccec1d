// Deterministic sample data for the codec's tests, fuzz seeds and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codec::testing {

// Uniformly random bytes: what an already compressed volume looks like.
std::vector<uint8_t> MakeRandomBytes(size_t size, uint64_t seed);

// Machine-code-like bytes: a skewed vocabulary of short instruction patterns with varying
// operand bytes.
std::vector<uint8_t> MakeCodeLike(size_t size, uint64_t seed);

// String tables: NUL-terminated setup-style texts, in runs of ASCII and of UTF-16LE.
std::vector<uint8_t> MakeTextTables(size_t size, uint64_t seed);

// A stand-in for a firmware image: erased-flash (0xFF) runs, zero runs, code, string tables and
// random blocks in shares like those of a real BIOS region (compresses to about 58 % with LZNT1).
std::vector<uint8_t> MakeFirmwareLikeImage(size_t size, uint64_t seed);

// The size of the firmware image the program carries (payload 3003).
inline constexpr size_t kFirmwareImageSize = 0x01500000;

}  // namespace codec::testing
