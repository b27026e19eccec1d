#include "codec/testing/test_data.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/split_mix64.h"

namespace codec::testing {
namespace {

// The same data from the same seed on every platform.
class Random : public base::SplitMix64 {
 public:
  using SplitMix64::SplitMix64;
  size_t Between(size_t low, size_t high) { return low + Below(high - low + 1); }
  uint8_t Byte() { return static_cast<uint8_t>(Next()); }
  // Skewed towards 0: a few patterns dominate, as in real code and texts.
  size_t Skewed(size_t bound) {
    const double u = static_cast<double>(Next() >> 11) / 9007199254740992.0;
    return std::min(bound - 1, static_cast<size_t>(static_cast<double>(bound) * u * u * u));
  }
};

struct InstructionPattern {
  std::array<uint8_t, 8> bytes{};
  std::array<bool, 8> isOperand{};
  size_t size = 0;
};

std::vector<InstructionPattern> MakeInstructionSet(Random& random) {
  std::vector<InstructionPattern> patterns(96);
  for (InstructionPattern& pattern : patterns) {
    pattern.size = random.Between(1, 7);
    for (size_t i = 0; i < pattern.size; ++i) {
      pattern.bytes[i] = random.Byte();
      pattern.isOperand[i] = i > 0 && random.Below(4) == 0;
    }
  }
  return patterns;
}

void AppendCodeLike(std::vector<uint8_t>& out, size_t size, Random& random) {
  const std::vector<InstructionPattern> patterns = MakeInstructionSet(random);
  const size_t end = out.size() + size;
  while (out.size() < end) {
    const InstructionPattern& pattern = patterns[random.Skewed(patterns.size())];
    for (size_t i = 0; i < pattern.size && out.size() < end; ++i) {
      // Operands: mostly small displacements and immediates, sometimes anything.
      uint8_t value = pattern.bytes[i];
      if (pattern.isOperand[i]) value = random.Below(8) == 0 ? random.Byte() : static_cast<uint8_t>(random.Below(8) * 8);
      out.push_back(value);
    }
  }
}

std::string MakeWord(Random& random) {
  static constexpr std::array<const char*, 24> kSyllables = {
      "set", "up", "boot", "de", "vice", "en", "able", "dis", "mode", "con", "fig", "pow",
      "er", "me", "mo", "ry", "se", "cu", "ri", "ty", "ta", "ble", "in", "fo"};
  std::string word;
  const size_t count = random.Between(1, 3);
  for (size_t i = 0; i < count; ++i) word += kSyllables[random.Skewed(kSyllables.size())];
  if (random.Below(3) == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

void AppendTextTables(std::vector<uint8_t>& out, size_t size, Random& random) {
  std::vector<std::string> vocabulary(256);
  for (std::string& word : vocabulary) word = MakeWord(random);
  const size_t end = out.size() + size;
  bool wide = false;
  while (out.size() < end) {
    if (random.Below(16) == 0) wide = !wide;
    std::string text;
    const size_t words = random.Between(1, 5);
    for (size_t i = 0; i < words; ++i) {
      if (i > 0) text += ' ';
      text += vocabulary[random.Below(vocabulary.size())];
    }
    if (random.Below(4) == 0) text += " " + std::to_string(random.Below(1000));
    for (size_t i = 0; i <= text.size() && out.size() < end; ++i) {
      out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
      if (wide && out.size() < end) out.push_back(0);
    }
  }
}

void AppendRandom(std::vector<uint8_t>& out, size_t size, Random& random) {
  for (size_t i = 0; i < size; ++i) out.push_back(random.Byte());
}

enum class Region { kErased, kZero, kCode, kText, kRandom };

struct RegionShape {
  Region region;
  unsigned share;  // of the image's bytes, in percent
  size_t minSize;
  size_t maxSize;
};

// Shares chosen so that the image compresses about as well as a real BIOS region.
constexpr std::array<RegionShape, 5> kRegionShapes = {{
    {Region::kErased, 19, 0x2000, 0x20000},
    {Region::kZero, 6, 0x400, 0x8000},
    {Region::kCode, 36, 0x4000, 0x20000},
    {Region::kText, 10, 0x1000, 0x8000},
    {Region::kRandom, 29, 0x4000, 0x20000},
}};

const RegionShape& PickRegion(Random& random) {
  // Picked in proportion to share / mean size, so that the byte shares come out as given.
  std::array<double, kRegionShapes.size()> weights{};
  double total = 0;
  for (size_t i = 0; i < kRegionShapes.size(); ++i) {
    const RegionShape& shape = kRegionShapes[i];
    weights[i] = shape.share / static_cast<double>(shape.minSize + shape.maxSize);
    total += weights[i];
  }
  double pick = static_cast<double>(random.Next() >> 11) / 9007199254740992.0 * total;
  for (size_t i = 0; i < kRegionShapes.size(); ++i) {
    if (pick < weights[i]) return kRegionShapes[i];
    pick -= weights[i];
  }
  return kRegionShapes.back();
}

void AppendRegion(std::vector<uint8_t>& out, const RegionShape& shape, size_t size, Random& random) {
  switch (shape.region) {
    case Region::kErased: out.insert(out.end(), size, 0xFF); break;
    case Region::kZero: out.insert(out.end(), size, 0x00); break;
    case Region::kCode: AppendCodeLike(out, size, random); break;
    case Region::kText: AppendTextTables(out, size, random); break;
    case Region::kRandom: AppendRandom(out, size, random); break;
  }
}

}  // namespace

std::vector<uint8_t> MakeRandomBytes(size_t size, uint64_t seed) {
  Random random(seed);
  std::vector<uint8_t> out;
  out.reserve(size);
  AppendRandom(out, size, random);
  return out;
}

std::vector<uint8_t> MakeCodeLike(size_t size, uint64_t seed) {
  Random random(seed);
  std::vector<uint8_t> out;
  out.reserve(size);
  AppendCodeLike(out, size, random);
  return out;
}

std::vector<uint8_t> MakeTextTables(size_t size, uint64_t seed) {
  Random random(seed);
  std::vector<uint8_t> out;
  out.reserve(size);
  AppendTextTables(out, size, random);
  return out;
}

std::vector<uint8_t> MakeFirmwareLikeImage(size_t size, uint64_t seed) {
  Random random(seed);
  std::vector<uint8_t> out;
  out.reserve(size);
  while (out.size() < size) {
    const RegionShape& shape = PickRegion(random);
    const size_t regionSize = std::min(random.Between(shape.minSize, shape.maxSize), size - out.size());
    AppendRegion(out, shape, regionSize, random);
  }
  return out;
}

}  // namespace codec::testing
