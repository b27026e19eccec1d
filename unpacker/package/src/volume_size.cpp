#include "unpacker/package/volume_size.h"

#include <limits>

namespace unpacker {

namespace {

bool IsWhiteSpace(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<uint32_t> ParseVolumeSize(std::u16string_view line) {
  size_t at = 0;
  while (at < line.size() && IsWhiteSpace(line[at])) ++at;
  if (at == line.size() || !IsDigit(line[at])) return std::nullopt;
  constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();
  uint64_t value = 0;
  for (; at < line.size() && IsDigit(line[at]); ++at) {
    value = value * 10 + static_cast<uint64_t>(line[at] - u'0');
    if (value > kLimit) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace unpacker
