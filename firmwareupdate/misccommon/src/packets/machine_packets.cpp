#include "misccommon/packets/machine_packets.h"

#include "base/byte_reader.h"
#include "reply_reading.h"

namespace MiscCommon {
namespace {

constexpr size_t kBiosSettingWidthOffset = 12;
constexpr size_t kBiosSettingValueOffset = 20;
constexpr size_t kDeviceQueryWordsOffset = 12;
constexpr size_t kBiosIdOffset = 8;
constexpr size_t kBiosVersionOffset = 32;
constexpr size_t kBiosBuildOffset = 40;
constexpr size_t kSerialOffset = 48;
constexpr size_t kModelOffset = 56;
constexpr size_t kEcVersionOffset = 9;
constexpr size_t kFirstReplyField = 8;

}  // namespace

std::optional<BiosSettingReply> ReadBiosSettingReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 32);
  BiosSettingReply reply;
  reader.Seek(kBiosSettingWidthOffset);
  reply.bitWidth = reader.U8();
  reader.Seek(kBiosSettingValueOffset);
  reply.rawValue = reader.U32();
  return Checked(reader, reply);
}

std::optional<DeviceQueryReply> ReadDeviceQueryReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 22);
  reader.Seek(kDeviceQueryWordsOffset);
  DeviceQueryReply reply;
  for (uint16_t& word : reply.words) word = reader.U16();
  return Checked(reader, reply);
}

std::optional<BiosInformationReply> ReadBiosInformationReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 80);
  BiosInformationReply reply;
  reader.Seek(kBiosIdOffset);
  ReadArray(reader, reply.biosId);
  reader.Seek(kBiosVersionOffset);
  reply.version = ReadVersionBytes(reader);
  reader.Seek(kBiosBuildOffset);
  reply.build = reader.U16();
  reply.sver = reader.U16();
  reader.Seek(kSerialOffset);
  ReadArray(reader, reply.serial);
  reader.Seek(kModelOffset);
  ReadArray(reader, reply.model);
  return Checked(reader, reply);
}

std::optional<VersionBytes> ReadEcVersionReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 16);
  reader.Seek(kEcVersionOffset);
  const VersionBytes version = ReadVersionBytes(reader);
  return Checked(reader, version);
}

std::optional<uint8_t> ReadEcByteReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 9);
  reader.Seek(kFirstReplyField);
  const uint8_t value = reader.U8();
  return Checked(reader, value);
}

std::optional<uint16_t> ReadEcWordReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 10);
  reader.Seek(kFirstReplyField);
  const uint16_t value = reader.U16();
  return Checked(reader, value);
}

std::optional<EcCommandBytes> ReadEcCommandReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 12);
  reader.Seek(kFirstReplyField);
  EcCommandBytes bytes{};
  ReadArray(reader, bytes);
  return Checked(reader, bytes);
}

std::optional<BatteryReply> ReadBatteryReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 18);
  reader.Seek(kFirstReplyField);
  BatteryReply reply;
  reply.flags = reader.U16();
  for (uint16_t& word : reply.version) word = reader.U16();
  return Checked(reader, reply);
}

std::optional<EngineVersionReply> ReadEngineVersionReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 16);
  reader.Seek(kFirstReplyField);
  EngineVersionReply reply;
  reply.major = reader.U16();
  reply.minor = reader.U16();
  reply.hotfix = reader.U16();
  reply.build = reader.U16();
  return Checked(reader, reply);
}

std::optional<uint16_t> ReadMeSkuReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 12);
  reader.Seek(kFirstReplyField);
  const uint16_t sku = reader.U16();
  return Checked(reader, sku);
}

std::optional<uint8_t> ReadAcStatusReply(std::span<const uint8_t> packet) { return ReadEcByteReply(packet); }

}  // namespace MiscCommon
