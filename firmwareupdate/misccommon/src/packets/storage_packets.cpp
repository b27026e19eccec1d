#include "misccommon/packets/storage_packets.h"

#include <algorithm>

#include "base/byte_reader.h"

namespace MiscCommon {
namespace {

constexpr size_t kNameOffset = 8;
constexpr size_t kGuidSize = 16;
constexpr size_t kMiscTableLengthOffset = 12;

}  // namespace

VariablePacketLayout VariableLayoutFor(size_t nameLength, size_t dataSize) {
  const size_t guid = kNameOffset + 2 * nameLength + 2;
  const size_t attributes = guid + kGuidSize;
  return {guid, attributes, attributes + 4, attributes + 6, attributes + 6 + dataSize};
}

std::optional<VariableReply> ReadVariableReply(std::span<const uint8_t> packet, size_t nameLength) {
  const VariablePacketLayout layout = VariableLayoutFor(nameLength, 0);
  base::ByteReader reader(packet);
  reader.Seek(layout.attributes);
  VariableReply reply;
  reply.attributes = reader.U32();
  reply.dataSize = reader.U16();
  if (!reader.ok()) return std::nullopt;
  reply.data = packet.subspan(layout.data, std::min<size_t>(reply.dataSize, packet.size() - layout.data));
  return reply;
}

std::optional<uint32_t> ReadMiscTableEntryLength(std::span<const uint8_t> packet) {
  if (packet.size() < kMiscTableEntryDataOffset) return std::nullopt;
  return base::ReadU32At(packet, kMiscTableLengthOffset);
}

}  // namespace MiscCommon
