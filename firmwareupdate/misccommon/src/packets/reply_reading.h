// Small steps that the reply readers share: the reply length check, fixed-size byte fields,
// version bytes and the one check of the sticky reader at the end.
#pragma once

#include <algorithm>
#include <array>
#include <optional>

#include "base/byte_reader.h"
#include "misccommon/packets/machine_packets.h"

namespace MiscCommon {

// A reader over a reply that must span `replyLength` bytes (the fixed part, for a reply that
// carries caller-sized data): when it does not, every read fails.
inline base::ByteReader ReplyReader(std::span<const uint8_t> packet, size_t replyLength) {
  base::ByteReader reader(packet);
  reader.Seek(replyLength);
  reader.Seek(0);
  return reader;
}

template <size_t N>
void ReadArray(base::ByteReader& reader, std::array<uint8_t, N>& out) {
  const auto bytes = reader.Bytes(N);
  if (reader.ok()) std::ranges::copy(bytes, out.begin());
}

// Four version bytes followed by the M number.
inline VersionBytes ReadVersionBytes(base::ByteReader& reader) {
  VersionBytes version;
  version.major = reader.U8();
  version.minor = reader.U8();
  version.level = reader.U8();
  version.suffix = reader.U8();
  version.mNumber = reader.U8();
  return version;
}

template <typename T>
std::optional<T> Checked(const base::ByteReader& reader, const T& value) {
  if (!reader.ok()) return std::nullopt;
  return value;
}

}  // namespace MiscCommon
