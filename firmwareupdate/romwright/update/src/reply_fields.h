// Reading the fields of a misc function reply by offset. A field beyond the reply reads as zero,
// so that a short reply gives empty values, never a read outside the packet.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "base/byte_reader.h"
#include "romwright/model/firmware_identity.h"

namespace romwright::reply_fields {

inline uint8_t U8At(std::span<const uint8_t> reply, size_t offset) {
  return offset < reply.size() ? reply[offset] : 0;
}
inline uint16_t U16At(std::span<const uint8_t> reply, size_t offset) {
  return base::ReadU16At(reply, offset).value_or(0);
}
inline uint32_t U32At(std::span<const uint8_t> reply, size_t offset) {
  return base::ReadU32At(reply, offset).value_or(0);
}
inline uint64_t U64At(std::span<const uint8_t> reply, size_t offset) {
  return base::ReadU64At(reply, offset).value_or(0);
}

template <size_t N>
std::array<uint8_t, N> BytesAt(std::span<const uint8_t> reply, size_t offset) {
  std::array<uint8_t, N> bytes{};
  if (offset <= reply.size() && N <= reply.size() - offset) {
    std::copy_n(reply.begin() + static_cast<std::ptrdiff_t>(offset), N, bytes.begin());
  }
  return bytes;
}

// Four version bytes (major, minor, level, suffix) at `versionOffset`, the M number at `mOffset`.
inline EcVersionRecord EcVersionAt(std::span<const uint8_t> reply, size_t versionOffset, size_t mOffset) {
  return {U8At(reply, versionOffset), U8At(reply, versionOffset + 1), U8At(reply, versionOffset + 2),
          U8At(reply, versionOffset + 3), U8At(reply, mOffset)};
}
inline BiosVersionRecord BiosVersionAt(std::span<const uint8_t> reply, size_t versionOffset, size_t mOffset,
                                       size_t buildOffset) {
  return {U8At(reply, versionOffset),     U8At(reply, versionOffset + 1), U8At(reply, versionOffset + 2),
          U8At(reply, versionOffset + 3), U8At(reply, mOffset),          U16At(reply, buildOffset)};
}

}  // namespace romwright::reply_fields
