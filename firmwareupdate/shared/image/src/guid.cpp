/*
 * Reads a 16-byte GUID at an offset, with nullopt when it does not fit, and formats one as 36
 * uppercase characters in 8-4-4-4-12 groups.
 */
#include "firmware/image/guid.h"

#include <algorithm>

#include "image_bytes.h"

namespace firmware {

std::optional<Guid> ReadGuidAt(std::span<const uint8_t> data, size_t offset) {
  if (!detail::Fits(data, offset, 16)) return std::nullopt;
  Guid guid;
  std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), guid.size(), guid.begin());
  return guid;
}

std::u16string FormatGuid(const Guid& guid) {
  // The table is indexed by the high and low nibble of each byte.
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  // Bytes in display order: the first three fields are little-endian.
  static constexpr std::array<int, 16> kOrder = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::u16string text;
  text.reserve(36);
  for (size_t i = 0; i < kOrder.size(); ++i) {
    // Dashes go before display bytes 4, 6, 8 and 10, so 32 hex digits and 4 dashes fill the 36
    // reserved characters.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += u'-';
    const uint8_t b = guid[static_cast<size_t>(kOrder[i])];
    text += kHex[b >> 4];
    text += kHex[b & 0xF];
  }
  return text;
}

}  // namespace firmware
