/*
 * Parses the version texts and hex byte strings of the description. Each Take helper reads from
 * the front of a string_view and removes what it consumed only on success. ParseVersionText chains
 * these helpers and rejects any text left over. ParseHexBytes reads two-digit pairs with optional
 * blanks between them.
 */
#include "text_values.h"

#include <cctype>
#include <charconv>

namespace fwimage::detail {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly `digits` hexadecimal digits at the front of `text`, consumed.
std::optional<uint64_t> TakeHex(std::string_view& text, size_t digits) {
  // Too few characters fails. No "0x" prefix or sign is accepted.
  if (text.size() < digits) return std::nullopt;
  uint64_t value = 0;
  for (size_t i = 0; i < digits; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  text.remove_prefix(digits);
  return value;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// One to three digits of the major number, up to the dot.
std::optional<uint8_t> TakeMajor(std::string_view& text, MajorDigits digits) {
  const size_t dot = text.find('.');
  // A dot at 0 means no digits, and a dot past 3 means more than three digits. The dot itself is
  // left for the caller to consume.
  if (dot == 0 || dot == std::string_view::npos || dot > 3) return std::nullopt;
  unsigned value = 0;
  const int radix = digits == MajorDigits::kDecimal ? 10 : 16;
  // Parsing stops at the dot. "12." yields 12 in decimal and 0x12 in hexadecimal, while "256." or
  // hex "100." exceed 0xFF and fail.
  const auto [end, error] = std::from_chars(text.data(), text.data() + dot, value, radix);
  if (error != std::errc() || end != text.data() + dot || value > 0xFF) return std::nullopt;
  text.remove_prefix(dot);
  return static_cast<uint8_t>(value);
}

}  // namespace

// Traces "V2.12L15 M90" to major 2, minor 0x12, level 0x15, no suffix and M 0x90.
std::optional<VersionBytes> ParseVersionText(std::string_view text, MajorDigits majorDigits) {
  VersionBytes version;
  if (!TakeChar(text, 'V')) return std::nullopt;
  const auto major = TakeMajor(text, majorDigits);
  if (!major || !TakeChar(text, '.')) return std::nullopt;
  const auto minor = TakeHex(text, 2);
  if (!minor || !TakeChar(text, 'L')) return std::nullopt;
  const auto level = TakeHex(text, 2);
  if (!level) return std::nullopt;
  version.major = *major;
  version.minor = static_cast<uint8_t>(*minor);
  version.level = static_cast<uint8_t>(*level);
  // At most one printable, non-blank character follows the level as the suffix, e.g. 'A' in
  // "V1.00L10A". A blank instead starts the M part.
  if (!text.empty() && text.front() != ' ') {
    if (!std::isprint(static_cast<unsigned char>(text.front()))) return std::nullopt;
    version.suffix = static_cast<uint8_t>(text.front());
    text.remove_prefix(1);
  }
  if (TakeChar(text, ' ')) {
    if (!TakeChar(text, 'M')) return std::nullopt;
    const auto m = TakeHex(text, 2);
    if (!m) return std::nullopt;
    version.m = static_cast<uint8_t>(*m);
  }
  // Any trailing text, such as a second suffix character, rejects the whole version.
  if (!text.empty()) return std::nullopt;
  return version;
}

std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text) {
  std::vector<uint8_t> bytes;
  while (!text.empty()) {
    // Blanks may only fall between pairs. "0 0" fails, and so does an odd digit count. Empty text
    // yields an empty vector, not nullopt.
    if (text.front() == ' ') {
      text.remove_prefix(1);
      continue;
    }
    const auto byte = TakeHex(text, 2);
    if (!byte) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(*byte));
  }
  return bytes;
}

}  // namespace fwimage::detail
