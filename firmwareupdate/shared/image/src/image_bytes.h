// Small bounds-checked helpers over image bytes shared by the readers of this library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace firmware::detail {

// True when [offset, offset + count) lies inside `data`; written so that it cannot overflow.
inline bool Fits(std::span<const uint8_t> data, uint64_t offset, uint64_t count) {
  return offset <= data.size() && count <= data.size() - offset;
}

inline std::optional<uint8_t> ReadU8At(std::span<const uint8_t> data, size_t offset) {
  if (offset >= data.size()) return std::nullopt;
  return data[offset];
}

// The ASCII `magic` at `offset`.
inline bool MatchesAt(std::span<const uint8_t> data, size_t offset, std::string_view magic) {
  if (!Fits(data, offset, magic.size())) return false;
  for (size_t i = 0; i < magic.size(); ++i) {
    if (data[offset + i] != static_cast<uint8_t>(magic[i])) return false;
  }
  return true;
}

// Sum of the bytes modulo 256.
inline uint8_t Sum8(std::span<const uint8_t> bytes) {
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  return static_cast<uint8_t>(sum);
}

}  // namespace firmware::detail
