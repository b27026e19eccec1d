#include "misccommon/packets/update_packets.h"

#include "base/byte_reader.h"
#include "reply_reading.h"

namespace MiscCommon {
namespace {

constexpr size_t kInterfaceOffset = 8;
constexpr size_t kCapsuleBiosIdOffset = 64;
constexpr size_t kCapsuleBuildOffset = 80;
constexpr size_t kCapsuleVersionOffset = 83;
constexpr size_t kCapsuleResultOffset = 96;
constexpr size_t kCurrentEcOffset = 8;
constexpr size_t kImageBiosIdOffset = 8;
constexpr size_t kImageBiosVersionOffset = 32;
constexpr size_t kImageBiosBuildOffset = 40;
constexpr size_t kImageBiosResultOffset = 48;
constexpr size_t kImageMeVersionOffset = 8;
constexpr size_t kImageMeSkuOffset = 20;
constexpr size_t kImageMeResultOffset = 24;
constexpr size_t kImageBatteryOffset = 8;
constexpr size_t kImageBatteryResultOffset = 22;
constexpr size_t kImageEcOffset = 8;
constexpr size_t kImageEcResultOffset = 16;
constexpr size_t kImageUsbPdOffset = 8;
constexpr size_t kImageUsbPdResultOffset = 72;
constexpr size_t kSupportedOffset = 16;

// Reply length by sub-function: BIOS, ME, battery, LPC EC, base EC, eSPI EC, USB-PD.
constexpr size_t kImageReplyLengths[] = {80, 28, 26, 20, 20, 20, 76};

}  // namespace

uint32_t CheckResultValue(const CheckResult4& result) { return base::ReadU32At(result, 0).value_or(0); }

std::optional<UpdateInterfaceReply> ReadUpdateInterfaceReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 26);
  reader.Seek(kInterfaceOffset);
  UpdateInterfaceReply reply;
  reply.major = reader.U16();
  reply.minor = reader.U16();
  reply.flags = reader.U32();
  reply.romSize = reader.U32();
  reply.biosSize = reader.U32();
  reply.upload = reader.U16();
  return Checked(reader, reply);
}

std::optional<CapsuleBiosReply> ReadCapsuleBiosReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 128);
  CapsuleBiosReply reply;
  reader.Seek(kCapsuleBiosIdOffset);
  ReadArray(reader, reply.biosId);
  reader.Seek(kCapsuleBuildOffset);
  reply.build = reader.U16();
  reader.Seek(kCapsuleVersionOffset);
  reply.version = ReadVersionBytes(reader);
  reader.Seek(kCapsuleResultOffset);
  ReadArray(reader, reply.checkResult);
  return Checked(reader, reply);
}

std::optional<CapsuleEcReply> ReadCapsuleEcReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 22);
  reader.Seek(kCurrentEcOffset);
  CapsuleEcReply reply;
  reply.currentId = reader.U8();
  reply.current = ReadVersionBytes(reader);
  reply.flagWord = reader.U16();
  reply.capsuleId = reader.U8();
  reply.capsule = ReadVersionBytes(reader);
  return Checked(reader, reply);
}

size_t ImageInformationReplyLength(uint16_t subFunction) {
  return subFunction < std::size(kImageReplyLengths) ? kImageReplyLengths[subFunction] : 0;
}

std::optional<ImageBiosReply> ReadImageBiosReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 80);
  ImageBiosReply reply;
  reader.Seek(kImageBiosIdOffset);
  ReadArray(reader, reply.biosId);
  reader.Seek(kImageBiosVersionOffset);
  reply.version = ReadVersionBytes(reader);
  reader.Seek(kImageBiosBuildOffset);
  reply.build = reader.U16();
  reply.sver = reader.U16();
  reader.Seek(kImageBiosResultOffset);
  ReadArray(reader, reply.checkResult);
  return Checked(reader, reply);
}

std::optional<ImageMeReply> ReadImageMeReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 28);
  ImageMeReply reply;
  reader.Seek(kImageMeVersionOffset);
  reply.version.major = reader.U16();
  reply.version.minor = reader.U16();
  reply.version.hotfix = reader.U16();
  reply.version.build = reader.U16();
  reader.Seek(kImageMeSkuOffset);
  reply.sku = reader.U16();
  reader.Seek(kImageMeResultOffset);
  ReadArray(reader, reply.checkResult);
  return Checked(reader, reply);
}

std::optional<ImageBatteryReply> ReadImageBatteryReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 26);
  reader.Seek(kImageBatteryOffset);
  ImageBatteryReply reply;
  reply.target = reader.U16();
  for (uint16_t& word : reply.version) word = reader.U16();
  reader.Seek(kImageBatteryResultOffset);
  ReadArray(reader, reply.checkResult);
  return Checked(reader, reply);
}

std::optional<ImageEcReply> ReadImageEcReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 20);
  reader.Seek(kImageEcOffset);
  ImageEcReply reply;
  reply.ecId = reader.U8();
  reply.version = ReadVersionBytes(reader);
  reader.Seek(kImageEcResultOffset);
  ReadArray(reader, reply.checkResult);
  return Checked(reader, reply);
}

std::optional<ImageUsbPdReply> ReadImageUsbPdReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 76);
  reader.Seek(kImageUsbPdOffset);
  ImageUsbPdReply reply;
  reply.value = reader.U64();
  reader.Seek(kImageUsbPdResultOffset);
  ReadArray(reader, reply.checkResult);
  return Checked(reader, reply);
}

std::optional<uint32_t> ReadSupportedInformationReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 20);
  reader.Seek(kSupportedOffset);
  const uint32_t supported = reader.U32();
  return Checked(reader, supported);
}

}  // namespace MiscCommon
