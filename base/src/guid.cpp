#include "base/guid.h"

#include <algorithm>
#include <charconv>

#include "base/byte_reader.h"

namespace base {
namespace {

// Bytes in display order: the first three fields are little-endian.
constexpr std::array<size_t, 16> kDisplayOrder = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

bool IsDashPosition(size_t displayByte) {
  return displayByte == 4 || displayByte == 6 || displayByte == 8 || displayByte == 10;
}

}  // namespace

std::optional<Guid> ReadGuidAt(std::span<const uint8_t> data, size_t offset) {
  ByteReader reader(data);
  reader.Seek(offset);
  const auto bytes = reader.Bytes(16);
  if (!reader.ok()) return std::nullopt;
  Guid guid;
  std::ranges::copy(bytes, guid.begin());
  return guid;
}

std::u16string FormatGuid(const Guid& guid) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string text;
  text.reserve(36);
  for (size_t i = 0; i < kDisplayOrder.size(); ++i) {
    if (IsDashPosition(i)) text += u'-';
    const uint8_t b = guid[kDisplayOrder[i]];
    text += kHex[b >> 4];
    text += kHex[b & 0xF];
  }
  return text;
}

std::optional<Guid> ParseGuid(std::string_view text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  Guid guid{};
  for (size_t i = 0; i < kDisplayOrder.size(); ++i) {
    if (IsDashPosition(i)) {
      if (text.front() != '-') return std::nullopt;
      text.remove_prefix(1);
    }
    uint8_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + 2, value, 16);
    if (error != std::errc() || end != text.data() + 2) return std::nullopt;
    guid[kDisplayOrder[i]] = value;
    text.remove_prefix(2);
  }
  return guid;
}

}  // namespace base
