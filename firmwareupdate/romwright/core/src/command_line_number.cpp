/*
 * Turns command-line text into an unsigned 32-bit value: it skips leading blanks, takes one
 * optional sign, picks base 16, 8 or 10 from the prefix and reads digits until the first one that
 * is invalid in that base; text with no digits gives 0.
 */
#include "romwright/core/command_line_number.h"

#include <optional>

namespace romwright {
namespace {

constexpr uint32_t kMaxValue = 0xFFFFFFFFu;

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

std::optional<uint32_t> DigitValue(char16_t c, uint32_t base) {
  uint32_t value;
  if (c >= u'0' && c <= u'9') {
    value = c - u'0';
  } else if (c >= u'a' && c <= u'z') {
    value = c - u'a' + 10;
  } else if (c >= u'A' && c <= u'Z') {
    value = c - u'A' + 10;
  } else {
    return std::nullopt;
  }
  if (value >= base) return std::nullopt;
  return value;
}

}  // namespace

uint32_t ParseCommandLineNumber(std::u16string_view text) {
  size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;

  bool negative = false;
  if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
    negative = text[pos] == u'-';
    ++pos;
  }

  uint32_t base = 10;
  if (pos < text.size() && text[pos] == u'0') {
    // The x is a prefix only if a hex digit follows it, so "0x" alone parses as octal 0 and stops
    // at the x.
    const bool hexPrefix = pos + 2 < text.size() && (text[pos + 1] == u'x' || text[pos + 1] == u'X') &&
                           DigitValue(text[pos + 2], 16).has_value();
    if (hexPrefix) {
      base = 16;
      pos += 2;
    } else {
      // So "010" gives 8, and "09" gives 0 because 9 is not an octal digit.
      base = 8;
    }
  }

  uint64_t magnitude = 0;
  bool overflow = false;
  for (; pos < text.size(); ++pos) {
    const std::optional<uint32_t> digit = DigitValue(text[pos], base);
    if (!digit) break;
    magnitude = magnitude * base + *digit;
    if (magnitude > kMaxValue) {
      overflow = true;
      magnitude = kMaxValue;  // keeps the product small; the digits still get consumed
    }
  }
  // Overflow gives 0xFFFFFFFF whatever the sign; otherwise a minus negates modulo 2^32, so "-1"
  // gives 0xFFFFFFFF.
  if (overflow) return kMaxValue;
  const auto value = static_cast<uint32_t>(magnitude);
  return negative ? static_cast<uint32_t>(0u - value) : value;
}

}  // namespace romwright
