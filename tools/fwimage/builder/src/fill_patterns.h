// Generated contents: the bytes that make a synthetic image look like firmware to a compressor.
// Every pattern is a pure function of its size and seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace fwimage::detail {

enum class Pattern {
  kErased,    // 0xFF, as erased flash
  kZero,
  kCode,      // machine-code-like: a skewed vocabulary of short instructions
  kText,      // NUL-terminated setup-style strings, ASCII and UTF-16
  kRandom,    // incompressible, as compressed sections are
  kFirmware,  // a mix of the above in the shares of a BIOS region
};

std::optional<Pattern> PatternFromName(std::string_view name);
// The names PatternFromName accepts, for messages.
std::string_view PatternNames();

void AppendPattern(std::vector<uint8_t>& out, Pattern pattern, size_t size, uint64_t seed);

// Hands out the seeds of the generated parts of one image in description order, so that an
// image is the same on every build and a change in one part leaves the others as they were.
class SeedSequence {
 public:
  explicit SeedSequence(uint64_t seed) : seed_(seed) {}
  uint64_t Next() { return seed_ * 0x100000001B3ull + ++count_; }

 private:
  uint64_t seed_;
  uint64_t count_ = 0;
};

}  // namespace fwimage::detail
