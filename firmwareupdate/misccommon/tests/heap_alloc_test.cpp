// Allocations the channel sizes from its callers (up to GiBs) are refused without an exception:
// each takes its "HeapAlloc failed." path, and nothing reaches the driver.
#include <gtest/gtest.h>

#include <functional>

#include "channel_fixture.h"

namespace misccommon_test {
namespace {

using namespace MiscCommon;

constexpr size_t kLarge = 4096;  // the one allocation of each case that is refused

Bytes PacketOf(size_t size) {
  Bytes packet(size, 0);
  packet[0] = 0xE3;
  packet[1] = 0x02;
  packet[2] = 8;  // request length 8
  packet[4] = 9;  // reply length 9
  return packet;
}

TEST_F(ChannelTest, RefusedAllocationsTakeTheirHeapAllocPath) {
  struct Case {
    const char* name;
    DriverKind kind;
    std::function<uint32_t(CMiscCommon&)> call;
    uint32_t result;
    std::u16string message;
    platform::Win32Error lastError = 0;  // checked when nonzero
  };
  const std::u16string prefix = u"MiscCommon::CMiscCommon::";
  const Bytes large(kLarge, 0x5A);
  const Case cases[] = {
      {"the packet's saved copy", DriverKind::Session,
       [](CMiscCommon& c) {
         Bytes packet = PacketOf(kLarge);
         return c.CallMiscFunction(packet, 1, 100);
       },
       MISC_ERROR_NO_MEMORY, prefix + u"CallMiscFunction: HeapAlloc failed."},
      {"a wrapper's packet", DriverKind::Session,
       [](CMiscCommon& c) {
         Bytes data(kLarge - 10);
         uint8_t status = 0;
         return c.MF0305(0x8000, data, status);
       },
       MISC_ERROR_NO_MEMORY, prefix + u"CallMiscFunction: HeapAlloc failed."},
      {"the request message", DriverKind::Session,
       [&large](CMiscCommon& c) {
         uint32_t returned = 0;
         return c.EncapsuledDeviceIoControl(kIoctlRegistryWrite, std::span(large).first(kLarge - 24), {}, &returned)
                    ? MISC_SUCCESS
                    : MISC_ERROR_DEVICE_IO;
       },
       MISC_ERROR_DEVICE_IO, prefix + u"EncapsuledDeviceIoControl: HeapAlloc failed.",
       platform::kErrorNotEnoughMemory},
      {"the capsule around it", DriverKind::Session,
       [&large](CMiscCommon& c) {
         uint32_t returned = 0;
         return c.EncapsuledDeviceIoControl(kIoctlRegistryWrite, std::span(large).first(kLarge - 32), {}, &returned)
                    ? MISC_SUCCESS
                    : MISC_ERROR_DEVICE_IO;
       },
       MISC_ERROR_DEVICE_IO, prefix + u"_InitializeMessageCapsule: HeapAlloc failed.",
       platform::kErrorNotEnoughMemory},
      {"the reply capsule", DriverKind::Session,
       [](CMiscCommon& c) {
         Bytes output(kLarge);
         uint32_t returned = 0;
         return c.EncapsuledDeviceIoControl(kIoctlRegistryQuery, {}, output, &returned) ? MISC_SUCCESS
                                                                                         : MISC_ERROR_DEVICE_IO;
       },
       MISC_ERROR_DEVICE_IO, prefix + u"EncapsuledDeviceIoControl: HeapAlloc failed.",
       platform::kErrorNotEnoughMemory},
      {"the registry reply", DriverKind::Session,
       [](CMiscCommon& c) {
         Bytes data(kLarge);
         uint32_t size = static_cast<uint32_t>(data.size()), type = 0;
         return c.QueryRegistry(kHkeyLocalMachine, u"S", u"V", &type, data, &size);
       },
       MISC_ERROR_NO_MEMORY, prefix + u"QueryRegistry: HeapAlloc failed. I:27 O:4111"},
      {"the registry record", DriverKind::Session,
       [&large](CMiscCommon& c) { return c.SetRegistry(kHkeyLocalMachine, u"S", u"V", kRegDword, large); },
       MISC_ERROR_NO_MEMORY, prefix + u"SetRegistry: HeapAlloc failed."},
      {"the MF0116 packet", DriverKind::Capsule,
       [](CMiscCommon& c) {
         Bytes buffer(kLarge);
         uint32_t length = static_cast<uint32_t>(buffer.size());
         return c.GetMiscTableData(20, buffer, &length);
       },
       MISC_ERROR_DEVICE_IO, prefix + u"GetMiscTableData: HeapAlloc failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices = {};
    memory.refuseFrom = SIZE_MAX;
    auto channel = OpenPlain(c.kind, u"1.0.800.0");
    const size_t calls = driver().calls.size();
    memory.refuseFrom = kLarge;
    memory.refusals = 0;
    EXPECT_EQ(c.call(*channel), c.result);
    EXPECT_EQ(channel->LastMessage(), c.message);
    EXPECT_EQ(memory.refusals, 1u);
    if (c.lastError != 0) {
      EXPECT_EQ(system.LastError(), c.lastError);
    }
    EXPECT_EQ(driver().calls.size(), calls) << "nothing went to the driver";
  }
}

TEST_F(ChannelTest, AnAllocationFailureInsideTheCipherStaysInsideTheChannel) {
  auto channel = OpenPlain(DriverKind::Capsule);
  const Bytes payload(kLarge, 0x5A);
  HeapBuffer capsule = channel->_InitializeMessageCapsule(payload);
  ASSERT_EQ(capsule.size(), kLarge + 32) << "a full block of padding and the capsule's 16 bytes";
  cng.outputThrowsFrom = kLarge;
  const std::u16string prefix = u"MiscCommon::CMiscCommon::";
  EXPECT_EQ(channel->_CalcCapsuleSize0040(payload), 0u);
  EXPECT_EQ(channel->_Encrypt0040(capsule), MISC_ERROR_NO_MEMORY);
  EXPECT_EQ(channel->LastMessage(), prefix + u"_Encrypt0040: HeapAlloc failed.");
  EXPECT_EQ(channel->_Decrypt0040(capsule, static_cast<uint32_t>(capsule.size())), MISC_ERROR_NO_MEMORY);
  EXPECT_EQ(channel->LastMessage(), prefix + u"_Decrypt0040: HeapAlloc failed.");
  uint32_t returned = 0;
  EXPECT_FALSE(channel->EncapsuledDeviceIoControl(kIoctlRegistryWrite, payload, {}, &returned));
  EXPECT_EQ(channel->LastMessage(), prefix + u"_InitializeMessageCapsule: _CalcCapsuleSize0040 failed.");
}

TEST_F(ChannelTest, ModelNumberVersionBytesGoThroughAWorkBufferOfTheirOwn) {
  auto channel = OpenPlain(DriverKind::Session);
  Bytes header(128, 0);
  header[0] = 'V', header[1] = 'O', header[2] = 'R', header[3] = '_';
  driver().handlers[kIoctlMiscTableHeader] = misccommon_fakes::Reply(header);
  memory.refuseFrom = 5;
  Bytes version(5);
  uint32_t length = 5;
  EXPECT_EQ(channel->GetModelNumber(3, version, &length), MISC_ERROR_NO_MEMORY);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(channel->LastMessage(), u"MiscCommon::CMiscCommon::GetModelNumber: HeapAlloc failed.");
  length = 16;
  Bytes id(16);
  EXPECT_EQ(channel->GetModelNumber(0, id, &length), MISC_SUCCESS) << "the other types need no allocation";
}

}  // namespace
}  // namespace misccommon_test
