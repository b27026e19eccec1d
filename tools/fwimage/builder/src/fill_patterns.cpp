#include "fill_patterns.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/split_mix64.h"

namespace fwimage::detail {
namespace {

// The same bytes from the same seed on every platform and compiler.
class Random : public base::SplitMix64 {
 public:
  using SplitMix64::SplitMix64;
  uint8_t Byte() { return static_cast<uint8_t>(Next() >> 24); }
  // Mostly small indices: a few instructions and words dominate, as in real code and texts.
  size_t Skewed(size_t bound) {
    const size_t a = Below(bound);
    const size_t b = Below(bound);
    return std::min(a, b) * std::min(Below(bound), Below(bound)) / bound;
  }
};

void AppendCode(std::vector<uint8_t>& out, size_t size, Random& random) {
  struct Instruction {
    std::array<uint8_t, 6> bytes;
    uint8_t length;
    uint8_t operandFrom;  // bytes from here on vary
  };
  std::array<Instruction, 64> vocabulary{};
  for (Instruction& instruction : vocabulary) {
    instruction.length = static_cast<uint8_t>(1 + random.Below(6));
    instruction.operandFrom = static_cast<uint8_t>(1 + random.Below(instruction.length));
    for (uint8_t& byte : instruction.bytes) byte = random.Byte();
  }
  const size_t end = out.size() + size;
  while (out.size() < end) {
    const Instruction& instruction = vocabulary[random.Skewed(vocabulary.size())];
    for (size_t i = 0; i < instruction.length && out.size() < end; ++i) {
      uint8_t byte = instruction.bytes[i];
      // Operands: mostly small displacements, now and then anything.
      if (i >= instruction.operandFrom) byte = random.Below(6) == 0 ? random.Byte() : static_cast<uint8_t>(random.Below(16) * 4);
      out.push_back(byte);
    }
  }
}

void AppendText(std::vector<uint8_t>& out, size_t size, Random& random) {
  static constexpr std::array<std::string_view, 32> kWords = {
      "Setup", "Boot", "Device", "Enable", "Disable", "Mode", "Configuration", "Power", "Memory", "Security",
      "Password", "Supervisor", "Option", "Auto", "Legacy", "UEFI", "Network", "Stack", "Fan", "Control",
      "Battery", "Charge", "Thermal", "Display", "Keyboard", "USB", "Port", "Wake", "on", "LAN", "Virtual", "Support"};
  const size_t end = out.size() + size;
  bool wide = random.Below(2) == 0;
  std::string line;
  while (out.size() < end) {
    if (random.Below(12) == 0) wide = !wide;
    line.clear();
    for (size_t words = 1 + random.Below(4); words > 0; --words) {
      line += kWords[random.Skewed(kWords.size())];
      line += words > 1 ? ' ' : '\0';
    }
    for (size_t i = 0; i < line.size() && out.size() < end; ++i) {
      out.push_back(static_cast<uint8_t>(line[i]));
      if (wide && out.size() < end) out.push_back(0);
    }
  }
}

void AppendRandom(std::vector<uint8_t>& out, size_t size, Random& random) {
  for (size_t i = 0; i < size; ++i) out.push_back(random.Byte());
}

void AppendFirmware(std::vector<uint8_t>& out, size_t size, Random& random) {
  // Shares by bytes and mean run lengths chosen so that the mix compresses with LZNT1 about as
  // well as a BIOS region does (a little over half its size).
  struct Share {
    Pattern pattern;
    uint64_t percent;
    size_t meanRun;
  };
  static constexpr std::array<Share, 5> kShares = {{
      {Pattern::kErased, 16, 0x6000},
      {Pattern::kZero, 5, 0x1000},
      {Pattern::kCode, 40, 0x8000},
      {Pattern::kText, 9, 0x2000},
      {Pattern::kRandom, 30, 0x8000},
  }};
  // A run's kind is picked in proportion to share / mean run, so that the byte shares come out.
  // Integer weights: the same image on every compiler and optimisation level.
  const auto weight = [](const Share& share) { return (share.percent << 20) / share.meanRun; };
  uint64_t total = 0;
  for (const Share& share : kShares) total += weight(share);
  const size_t end = out.size() + size;
  while (out.size() < end) {
    uint64_t point = random.Next() % total;
    const Share* chosen = &kShares.back();
    for (const Share& share : kShares) {
      if (point < weight(share)) {
        chosen = &share;
        break;
      }
      point -= weight(share);
    }
    const size_t run = std::min(chosen->meanRun / 2 + random.Below(chosen->meanRun), end - out.size());
    AppendPattern(out, chosen->pattern, run, random.Next());
  }
}

}  // namespace

std::optional<Pattern> PatternFromName(std::string_view name) {
  if (name == "erased") return Pattern::kErased;
  if (name == "zero") return Pattern::kZero;
  if (name == "code") return Pattern::kCode;
  if (name == "text") return Pattern::kText;
  if (name == "random") return Pattern::kRandom;
  if (name == "firmware") return Pattern::kFirmware;
  return std::nullopt;
}

std::string_view PatternNames() { return "erased, zero, code, text, random, firmware"; }

void AppendPattern(std::vector<uint8_t>& out, Pattern pattern, size_t size, uint64_t seed) {
  Random random(seed);
  switch (pattern) {
    case Pattern::kErased: out.insert(out.end(), size, 0xFF); break;
    case Pattern::kZero: out.insert(out.end(), size, 0x00); break;
    case Pattern::kCode: AppendCode(out, size, random); break;
    case Pattern::kText: AppendText(out, size, random); break;
    case Pattern::kRandom: AppendRandom(out, size, random); break;
    case Pattern::kFirmware: AppendFirmware(out, size, random); break;
  }
}

}  // namespace fwimage::detail
