// The reply readers of every misc function: each layout fits its reply length, a reply one byte
// short of it is refused, and fields come back from the offsets the layouts state.
#include <functional>
#include <gtest/gtest.h>

#include "base/byte_reader.h"
#include "misccommon/packets/machine_packets.h"
#include "misccommon/packets/password_packets.h"
#include "misccommon/packets/storage_packets.h"
#include "misccommon/packets/update_packets.h"

namespace MiscCommon {
namespace {

using Bytes = std::vector<uint8_t>;

struct ReaderCase {
  const char* function;
  size_t replyLength;
  std::function<bool(std::span<const uint8_t>)> reads;  // true when the reader returned a value
};

template <typename Read>
std::function<bool(std::span<const uint8_t>)> Reads(Read read) {
  return [read](std::span<const uint8_t> packet) { return read(packet).has_value(); };
}

const ReaderCase kReaderCases[] = {
    {"MF010C", 32, Reads(ReadBiosSettingReply)},
    {"MF0111", 22, Reads(ReadDeviceQueryReply)},
    {"MF0116", 20, Reads(ReadMiscTableEntryLength)},
    {"MF011A", 2 * 5 + 32, Reads([](std::span<const uint8_t> p) { return ReadVariableReply(p, 5); })},
    {"MF011F", 80, Reads(ReadBiosInformationReply)},
    {"MF0120", 16, Reads(ReadCharacterTableReply)},
    {"MF020F", 16, Reads(ReadEcVersionReply)},
    {"MF021B", 9, Reads(ReadEcByteReply)},
    {"MF021D", 10, Reads(ReadEcWordReply)},
    {"MF021E", 12, Reads(ReadEcCommandReply)},
    {"MF0248", 18, Reads(ReadBatteryReply)},
    {"MF02B0", 16, Reads(ReadEngineVersionReply)},
    {"MF02B3", 12, Reads(ReadMeSkuReply)},
    {"MF02E3", 9, Reads(ReadAcStatusReply)},
    {"MF0304", 18, Reads(ReadPasswordInformationReply)},
    {"MF0308", 24, Reads(ReadScanCodeSetReply)},
    {"MF030B", 32, Reads(ReadPasswordStateReply)},
    {"MF1300", 26, Reads(ReadUpdateInterfaceReply)},
    {"MF1302", 128, Reads(ReadCapsuleBiosReply)},
    {"MF1305", 22, Reads(ReadCapsuleEcReply)},
    {"MF1308 BIOS", 80, Reads(ReadImageBiosReply)},
    {"MF1308 ME", 28, Reads(ReadImageMeReply)},
    {"MF1308 battery", 26, Reads(ReadImageBatteryReply)},
    {"MF1308 EC", 20, Reads(ReadImageEcReply)},
    {"MF1308 USB-PD", 76, Reads(ReadImageUsbPdReply)},
    {"MF1309", 20, Reads(ReadSupportedInformationReply)},
};

TEST(MiscPacketsTest, EveryLayoutFitsItsReplyAndAShortReplyIsRefused) {
  for (const ReaderCase& c : kReaderCases) {
    const Bytes packet(c.replyLength, 0);
    EXPECT_TRUE(c.reads(packet)) << c.function << " overruns its reply length";
    EXPECT_FALSE(c.reads(std::span(packet).first(c.replyLength - 1))) << c.function;
    EXPECT_FALSE(c.reads({})) << c.function;
  }
}

TEST(MiscPacketsTest, ImageInformationReplyLengthsFollowTheSubFunction) {
  EXPECT_EQ(ImageInformationReplyLength(static_cast<uint16_t>(ImageInformation::Bios)), 80u);
  EXPECT_EQ(ImageInformationReplyLength(static_cast<uint16_t>(ImageInformation::Battery)), 26u);
  EXPECT_EQ(ImageInformationReplyLength(static_cast<uint16_t>(ImageInformation::UsbPd)), 76u);
  EXPECT_EQ(ImageInformationReplyLength(7), 0u);
}

// A reply packet of `length` bytes whose byte k is k + 1, so that each field shows where it came from.
Bytes Numbered(size_t length) {
  Bytes packet(length);
  for (size_t k = 0; k < length; ++k) packet[k] = static_cast<uint8_t>(k + 1);
  return packet;
}

TEST(MiscPacketsTest, MachineRepliesComeFromTheirOffsets) {
  const auto bios = ReadBiosInformationReply(Numbered(80));
  ASSERT_TRUE(bios);
  EXPECT_EQ(bios->biosId[0], 9);
  EXPECT_EQ(bios->biosId[15], 24);
  EXPECT_EQ(bios->version.major, 33);
  EXPECT_EQ(bios->version.mNumber, 37);
  EXPECT_EQ(bios->build, 0x2A29);
  EXPECT_EQ(bios->sver, 0x2C2B);
  EXPECT_EQ(bios->serial[0], 49);
  EXPECT_EQ(bios->model[19], 76);

  const auto ec = ReadEcVersionReply(Numbered(16));
  ASSERT_TRUE(ec);
  EXPECT_EQ(ec->major, 10);
  EXPECT_EQ(ec->mNumber, 14);

  Bytes setting(32, 0);
  setting[12] = 1;
  base::ByteWriter(setting).PatchU32(20, 0xFFFFFFFF);
  EXPECT_EQ(ReadBiosSettingReply(setting)->Value(), 1u) << "cut to its bit width";
  setting[12] = 32;
  EXPECT_EQ(ReadBiosSettingReply(setting)->Value(), 0xFFFFFFFFu);

  const auto battery = ReadBatteryReply(Numbered(18));
  ASSERT_TRUE(battery);
  EXPECT_TRUE(battery->Present());
  EXPECT_EQ(battery->version[3], 0x1211);
  EXPECT_EQ(ReadDeviceQueryReply(Numbered(22))->words[1], 0x100F);
  EXPECT_EQ(ReadEngineVersionReply(Numbered(16))->build, 0x100F);
}

TEST(MiscPacketsTest, PasswordStateUnpacksItsStateWord) {
  Bytes packet = Numbered(32);
  base::ByteWriter(packet).PatchU16(10, kSupervisorPasswordSelector);
  base::ByteWriter(packet).PatchU16(28, 0x3032);  // user 3, supervisor 2, bits 12-13 set
  const auto state = ReadPasswordStateReply(packet);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->selector, kSupervisorPasswordSelector);
  EXPECT_EQ(state->allowedCharacters[0], 13);
  EXPECT_EQ(state->allowedCharacters[15], 28);
  EXPECT_EQ(state->SupervisorState(), 2);
  EXPECT_EQ(state->UserState(), 3);

  const auto information = ReadPasswordInformationReply(Numbered(18));
  ASSERT_TRUE(information);
  EXPECT_EQ(information->maximumLength, 0x0A09);
  EXPECT_EQ(information->recordSize, 0x1211);
  EXPECT_EQ((*ReadScanCodeSetReply(Numbered(24)))[15], 24);
  EXPECT_EQ(ReadCharacterTableReply(Numbered(16))->word12, 0x0E0D);
}

TEST(MiscPacketsTest, VariableFieldsFollowTheName) {
  // "AB" and its terminator: GUID at 14, attributes at 30, size at 34, data at 36.
  const VariablePacketLayout layout = VariableLayoutFor(2, 3);
  EXPECT_EQ(layout.guid, 14u);
  EXPECT_EQ(layout.attributes, 30u);
  EXPECT_EQ(layout.size, 34u);
  EXPECT_EQ(layout.data, 36u);
  EXPECT_EQ(layout.total, 39u) << "2L + 32 + n";

  Bytes packet(layout.total, 0);
  base::ByteWriter(packet).PatchU32(layout.attributes, kVariableAttributesNvBsRt);
  base::ByteWriter(packet).PatchU16(layout.size, 5);  // more than the packet holds
  packet[36] = 0xA1;
  packet[38] = 0xA3;
  const auto reply = ReadVariableReply(packet, 2);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->attributes, kVariableAttributesNvBsRt);
  EXPECT_EQ(reply->dataSize, 5);
  EXPECT_EQ(Bytes(reply->data.begin(), reply->data.end()), (Bytes{0xA1, 0, 0xA3})) << "cut at the packet's end";
}

TEST(MiscPacketsTest, UpdateRepliesComeFromTheirOffsets) {
  const auto interface = ReadUpdateInterfaceReply(Numbered(26));
  ASSERT_TRUE(interface);
  EXPECT_EQ(interface->major, 0x0A09);
  EXPECT_EQ(interface->biosSize, 0x18171615u);
  EXPECT_EQ(interface->upload, 0x1A19);
  EXPECT_TRUE(UpdateInterfaceReply{.major = 1}.AtLeast(7));
  EXPECT_FALSE(UpdateInterfaceReply{.minor = 4}.AtLeast(5));

  const auto capsule = ReadCapsuleBiosReply(Numbered(128));
  ASSERT_TRUE(capsule);
  EXPECT_EQ(capsule->biosId[0], 65);
  EXPECT_EQ(capsule->build, 0x5251);
  EXPECT_EQ(capsule->version.major, 84);
  EXPECT_EQ(capsule->version.mNumber, 88);
  EXPECT_EQ(capsule->checkResult[31], 128);

  const auto ec = ReadCapsuleEcReply(Numbered(22));
  ASSERT_TRUE(ec);
  EXPECT_EQ(ec->currentId, 9);
  EXPECT_EQ(ec->current.mNumber, 14);
  EXPECT_EQ(ec->flagWord, 0x100F);
  EXPECT_EQ(ec->capsuleId, 17);
  EXPECT_EQ(ec->capsule.mNumber, 22);

  const auto bios = ReadImageBiosReply(Numbered(80));
  ASSERT_TRUE(bios);
  EXPECT_EQ(bios->sver, 0x2C2B);
  EXPECT_EQ(bios->checkResult[0], 49);
  const auto me = ReadImageMeReply(Numbered(28));
  ASSERT_TRUE(me);
  EXPECT_EQ(me->sku, 0x1615);
  EXPECT_EQ(CheckResultValue(me->checkResult), 0x1C1B1A19u);
  const auto battery = ReadImageBatteryReply(Numbered(26));
  ASSERT_TRUE(battery);
  EXPECT_EQ(battery->target, 0x0A09);
  EXPECT_EQ(battery->version[3], 0x1211);
  EXPECT_EQ(battery->checkResult[0], 23);
  const auto imageEc = ReadImageEcReply(Numbered(20));
  ASSERT_TRUE(imageEc);
  EXPECT_EQ(imageEc->ecId, 9);
  EXPECT_EQ(imageEc->checkResult[0], 17);
  const auto usbPd = ReadImageUsbPdReply(Numbered(76));
  ASSERT_TRUE(usbPd);
  EXPECT_EQ(usbPd->value, 0x100F0E0D0C0B0A09u);
  EXPECT_EQ(usbPd->checkResult[0], 73);
  EXPECT_EQ(ReadSupportedInformationReply(Numbered(20)), 0x14131211u);
}

}  // namespace
}  // namespace MiscCommon
