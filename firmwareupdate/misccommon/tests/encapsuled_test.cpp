#include <gtest/gtest.h>

#include "base/byte_reader.h"
#include "channel_fixture.h"

namespace misccommon_test {
namespace {

using namespace MiscCommon;

TEST_F(ChannelTest, CapsuleSizesFollowEachKindsCipher) {
  struct Case {
    uint32_t payload, sessionSize, capsuleSize;
  };
  // Kind 1: 8-byte Blowfish blocks; kind 2: AES-CBC with PKCS#7 (a full block of padding at 16).
  const Case cases[] = {{0, 16, 16}, {8, 24, 32}, {9, 32, 32}, {16, 32, 48}, {20, 40, 48}};
  auto session = OpenPlain(DriverKind::Session);
  devices = {};
  auto capsule = OpenPlain(DriverKind::Capsule);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    const Bytes payload(c.payload, 0x33);
    const HeapBuffer built = session->_InitializeMessageCapsule(payload);
    const Bytes one(built.begin(), built.end());
    EXPECT_EQ(one.size(), c.sessionSize);
    EXPECT_EQ(U32At(one, 0), c.payload);
    EXPECT_EQ(U32At(one, 4), c.sessionSize);
    EXPECT_EQ(capsule->_CalcCapsuleSize0040(payload), c.capsuleSize);
    EXPECT_EQ(capsule->_InitializeMessageCapsule(payload).size(), c.capsuleSize);
  }
}

TEST_F(ChannelTest, ShortRepliesAndOversizedPayloadsAreCaught) {
  auto channel = OpenPlain(DriverKind::Session);
  Bytes output(32, 0);
  uint32_t returned = 99;

  driver().handlers[kIoctlEncapsulated] = misccommon_fakes::Reply(Bytes(11, 0));
  EXPECT_FALSE(channel->EncapsuledDeviceIoControl(kIoctlRegistryQuery, Bytes{1}, output, &returned));
  EXPECT_EQ(channel->LastMessage(),
            u"MiscCommon::CMiscCommon::EncapsuledDeviceIoControl: Invalid structure returned. size = 11");
  EXPECT_EQ(returned, 0u);

  // 40 payload bytes for a caller that takes 32: the first 32 are copied and the call says more data.
  ServePlainCapsules();
  Bytes payload(40);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i + 1);
  inner[kIoctlRegistryQuery] = [&payload](const InnerRequest&, uint32_t&) { return payload; };
  system.SetLastError(0);
  EXPECT_FALSE(channel->EncapsuledDeviceIoControl(kIoctlRegistryQuery, Bytes{1}, output, &returned));
  EXPECT_EQ(system.LastError(), platform::kErrorMoreData);
  EXPECT_EQ(returned, 32u);
  EXPECT_EQ(output, Bytes(payload.begin(), payload.begin() + 32));
  EXPECT_EQ(innerRequests.back().outputLength, 32u);
  EXPECT_EQ(driver().calls.back().outputSize, 48u) << "the reply capsule is sized for 32 bytes";
}

TEST_F(ChannelTest, RequestMessagesCarrySequenceCodeAndLengths) {
  auto channel = OpenPlain(DriverKind::Session);
  inner[kIoctlRegistryWrite] = [](const InnerRequest&, uint32_t&) { return Bytes{}; };
  uint32_t returned = 7;
  const Bytes input = {9, 8, 7};
  ASSERT_TRUE(channel->EncapsuledDeviceIoControl(kIoctlRegistryWrite, input, {}, &returned));
  ASSERT_TRUE(channel->EncapsuledDeviceIoControl(kIoctlRegistryWrite, input, {}, &returned));
  EXPECT_EQ(returned, 0u);
  ASSERT_EQ(innerRequests.size(), 2u);
  EXPECT_EQ(innerRequests[0].sequence, 0u);
  EXPECT_EQ(innerRequests[1].sequence, 1u);
  EXPECT_EQ(innerRequests[1].input, input);
  const Bytes& capsule = driver().calls.back().input;
  EXPECT_EQ(U32At(capsule, 0), 3u + 24u);
  EXPECT_EQ(U32At(capsule, 4), 48u);
  EXPECT_EQ(U32At(capsule, 16), 27u) << "message length";
  EXPECT_EQ(channel->sequenceNumber(), 2u);
}

TEST_F(ChannelTest, InvalidArgumentsAreRefusedWithTheirLastError) {
  auto channel = OpenPlain(DriverKind::Session);
  Bytes output(4);
  uint32_t returned = 0;
  const size_t calls = driver().calls.size();
  EXPECT_FALSE(channel->EncapsuledDeviceIoControl(kIoctlRegistryWrite, {}, output, nullptr));
  EXPECT_EQ(channel->LastMessage(), u"MiscCommon::CMiscCommon::EncapsuledDeviceIoControl: Invalid Argument(s).");
  EXPECT_EQ(system.LastError(), platform::kErrorInvalidParameter);
  EXPECT_FALSE(
      channel->EncapsuledDeviceIoControl(kIoctlRegistryWrite, std::span<const uint8_t>(output.data(), 0), {}, &returned));
  EXPECT_EQ(driver().calls.size(), calls);
}

}  // namespace
}  // namespace misccommon_test
