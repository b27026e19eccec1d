#include <gtest/gtest.h>

#include "base/byte_reader.h"
#include "channel_fixture.h"
#include "known_answers/kind2_keystream.h"
#include "misc_keystream.h"

namespace misccommon_test {
namespace {

using namespace MiscCommon;

// The keystream as written down for the driver: xorshift128 seeded by four affine maps.
struct ReferenceXorshift {
  uint32_t x, y, z, w;
  explicit ReferenceXorshift(uint32_t s)
      : x(s * 0x6C078965u + 0x00269EC3u), y(s * 0x629975F6u + 0x04BC2BF4u), z(s * 0x7FE23F8Bu + 0xF5A2D1DFu),
        w(s * 0x2904A1D8u + 0xE151C543u) {}
  uint32_t Step() {
    const uint32_t t = x ^ (x << 11);
    x = y, y = z, z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
  }
};

using known_answers::KeystreamAnswer;
using known_answers::kKeystreamAnswers;

TEST(MiscKeystreamTest, ProgramAndReferenceGiveTheKnownAnswers) {
  for (const KeystreamAnswer& answer : kKeystreamAnswers) {
    MiscKeystream program(answer.seed);
    ReferenceXorshift reference(answer.seed);
    for (const uint32_t word : answer.words) {
      EXPECT_EQ(program.Next(), word) << std::hex << "seed 0x" << answer.seed;
      EXPECT_EQ(reference.Step(), word) << std::hex << "seed 0x" << answer.seed;
    }
  }
}

Bytes MiscPacketBytes(uint16_t function, uint16_t requestLength, uint16_t replyLength, size_t size) {
  Bytes packet(size, 0);
  packet[0] = static_cast<uint8_t>(function);
  packet[1] = static_cast<uint8_t>(function >> 8);
  packet[2] = static_cast<uint8_t>(requestLength);
  packet[3] = static_cast<uint8_t>(requestLength >> 8);
  packet[4] = static_cast<uint8_t>(replyLength);
  packet[5] = static_cast<uint8_t>(replyLength >> 8);
  return packet;
}

TEST_F(ChannelTest, ArgumentAndHandleChecksComeWithTheirMessages) {
  auto channel = OpenPlain(DriverKind::Session);
  Bytes packet = MiscPacketBytes(0x02E3, 8, 9, 9);
  EXPECT_EQ(channel->CallMiscFunction(std::span<uint8_t>(), 1, 100), MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(channel->LastMessage(), u"MiscCommon::CMiscCommon::CallMiscFunction: pPacket is NULL");
  EXPECT_EQ(channel->CallMiscFunction(std::span<uint8_t>(packet.data(), 0), 1, 100), MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(channel->LastMessage(), u"MiscCommon::CMiscCommon::CallMiscFunction: sizePacket is '0'");
  EXPECT_EQ(channel->CallMiscFunction(std::span<uint8_t>(packet).first(8), 1, 100), MISC_ERROR_INVALID_PARAMETER)
      << "a reply length beyond the buffer";
  EXPECT_EQ(channel->LastMessage(), u"MiscCommon::CMiscCommon::CallMiscFunction: packet too short");

  Present(DriverKind::Session);
  auto closed = MakeChannel();
  EXPECT_EQ(closed->CallMiscFunction(packet, 1, 100), MISC_ERROR_UNSUPPORTED) << "no version yet";
  ASSERT_EQ(closed->OpenDriver(), MISC_SUCCESS);
  devices.openError = 5;
  closed.reset();
  auto unopened = MakeChannel();
  EXPECT_EQ(unopened->OpenDriver(), MISC_ERROR_OPEN_FAILED);
  EXPECT_EQ(unopened->CallMiscFunction(packet, 1, 100), MISC_ERROR_NOT_OPENED);
  EXPECT_EQ(unopened->LastMessage(), u"MiscCommon::CMiscCommon::CallMiscFunction: _hDevice is NULL");
}

TEST_F(ChannelTest, BusyTwiceResendsTheOriginalRequestAndHandsBackStatusFour) {
  auto channel = OpenPlain(DriverKind::Session);
  inner[kIoctlMiscFunction] = [](const InnerRequest& r, uint32_t&) {
    Bytes reply(r.outputLength, 0xAB);  // a busy reply that scribbles over the packet
    reply[0] = kMiscStatusBusy;
    return reply;
  };
  Bytes packet = MiscPacketBytes(0x021B, 9, 9, 9);
  packet[8] = 0xF8;
  const Bytes original = packet;

  ASSERT_EQ(channel->CallMiscFunction(packet), MISC_SUCCESS);
  EXPECT_EQ(packet[0], kMiscStatusBusy);
  ASSERT_EQ(innerRequests.size(), 2u);
  EXPECT_EQ(innerRequests[0].input, original);
  EXPECT_EQ(innerRequests[1].input, original) << "the second request carries the bytes as first sent";
  EXPECT_EQ(system.sleptMilliseconds, 100u);
  EXPECT_EQ(innerRequests[1].sequence, innerRequests[0].sequence + 1);
}

TEST_F(ChannelTest, ABusyAnswerFollowedBySuccessEndsTheRetry) {
  auto channel = OpenPlain(DriverKind::Session);
  int calls = 0;
  inner[kIoctlMiscFunction] = [&calls](const InnerRequest& r, uint32_t&) {
    Bytes reply(r.outputLength, 0);
    reply[0] = calls++ == 0 ? kMiscStatusBusy : 0;
    reply[8] = 0x61;
    return reply;
  };
  uint8_t status = 0xEE, ac = 0;
  ASSERT_EQ(channel->MF02E3(status, ac), MISC_SUCCESS);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ac, 0x61);
  EXPECT_EQ(calls, 2);
}

TEST_F(ChannelTest, AnIoFailureKeepsItsLastErrorAndMessage) {
  auto channel = OpenPlain(DriverKind::Session);
  inner[kIoctlMiscFunction] = [](const InnerRequest&, uint32_t& error) {
    error = platform::kErrorInvalidFunction;
    return Bytes(9, 0);
  };
  uint8_t status = 0xEE, ac = 0;
  EXPECT_EQ(channel->MF02E3(status, ac), MISC_ERROR_DEVICE_IO);
  EXPECT_EQ(status, 0xEE);
  EXPECT_EQ(channel->LastMessage(), u"MiscCommon::CMiscCommon::CallMiscFunction: DeviceIoControl failed.");
  EXPECT_EQ(system.LastError(), platform::kErrorInvalidFunction);
}

// Kind 2: the transfer block is seed, lengths, the scrambled request and 4 zero bytes; a 9-byte
// request uses three keystream words and the reply starts with the fourth.
TEST_F(ChannelTest, CapsuleDriverScramblesRequestAndReplyWithOneKeystream) {
  auto channel = OpenPlain(DriverKind::Capsule);
  Bytes sentBlock;
  inner[kIoctlMiscFunction] = [&sentBlock](const InnerRequest& r, uint32_t&) {
    sentBlock = r.input;
    const uint32_t seed = U32At(r.input, 0);
    ReferenceXorshift stream(seed);
    for (int i = 0; i < 3; ++i) stream.Step();  // the request's three words
    Bytes reply = {0x00, 0x1B, 0x09, 0x00, 0x09, 0x00, 0x00, 0x00, 0x5A};
    uint32_t word = 0;
    for (size_t k = 0; k < reply.size(); ++k) {
      if (k % 4 == 0) word = stream.Step();  // the reply starts with the fourth
      reply[k] ^= static_cast<uint8_t>(word >> (8 * (k % 4)));
    }
    return reply;
  };
  uint8_t status = 0xEE, value = 0;
  ASSERT_EQ(channel->MF021B(0xF8, status, value), MISC_SUCCESS);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(value, 0x5A);

  ASSERT_EQ(sentBlock.size(), 9u + 16u);
  const uint32_t seed = U32At(sentBlock, 0);
  EXPECT_EQ(U32At(sentBlock, 4), 9u);
  EXPECT_EQ(U32At(sentBlock, 8), 9u);
  EXPECT_EQ(innerRequests.back().outputLength, 9u);
  ReferenceXorshift stream(seed);
  const Bytes plain = {0x1B, 0x02, 0x09, 0x00, 0x09, 0x00, 0x00, 0x00, 0xF8};
  uint32_t word = 0;
  for (size_t k = 0; k < plain.size(); ++k) {
    if (k % 4 == 0) word = stream.Step();
    EXPECT_EQ(sentBlock[12 + k], plain[k] ^ static_cast<uint8_t>(word >> (8 * (k % 4)))) << "byte " << k;
  }
  EXPECT_EQ(U32At(sentBlock, 21), 0u) << "the last 4 bytes stay zero";
}

TEST_F(ChannelTest, BitSevenOfTheGroupSendsTheCallUnscrambledWithSeedZero) {
  auto channel = OpenPlain(DriverKind::Capsule);
  inner[kIoctlMiscFunctionUnscrambled] = [](const InnerRequest& r, uint32_t&) {
    Bytes reply(r.input.begin() + 12, r.input.begin() + 12 + r.outputLength);
    reply[0] = 0;
    reply[8] = 0x77;
    return reply;
  };
  Bytes packet = MiscPacketBytes(0x821B, 9, 9, 9);
  packet[8] = 0x10;
  const uint32_t randomBefore = cng.randomCalls;
  ASSERT_EQ(channel->CallMiscFunction(packet), MISC_SUCCESS);
  EXPECT_EQ(packet[8], 0x77);
  EXPECT_EQ(cng.randomCalls, randomBefore) << "no seed is drawn";
  ASSERT_EQ(innerRequests.size(), 1u);
  EXPECT_EQ(innerRequests[0].code, kIoctlMiscFunctionUnscrambled);
  EXPECT_EQ(U32At(innerRequests[0].input, 0), 0u);
  EXPECT_EQ(innerRequests[0].input[12 + 8], 0x10) << "request bytes go in the clear";
}

TEST_F(ChannelTest, WrapperArgumentChecksStopBeforeAnyIo) {
  auto channel = OpenPlain(DriverKind::Session);
  uint8_t status = 0;
  const Bytes noZero = {'a', 'b', 'c'};
  const Bytes withZero = {'a', 0};
  Bytes buffer(1);
  CharacterTableReply characterTable;
  uint16_t size = 0;
  uint32_t attributes = 0;
  Bytes big(65535, 1);
  const size_t before = innerRequests.size();
  EXPECT_EQ(channel->MF030D(0, 0, noZero, status), MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(channel->MF0307(0x8000, noZero, status), MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(channel->MF0307(0x8000, std::span<const uint8_t>(), status), MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(channel->MF0120(std::span<uint8_t>(), status, characterTable), MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(channel->MF0305(0x8000, buffer, status), MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(channel->MF1301(1, 0, std::span<const uint8_t>(big).first(65520), status), MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(channel->MF011A(u"Setup", {}, std::span<uint8_t>(big).first(65536 - 42),
                            status, attributes, size),
            MISC_ERROR_INVALID_PARAMETER)
      << "2L + 32 + n = 65536";
  EXPECT_EQ(channel->MF011B(u"Setup", {}, 7, std::span<const uint8_t>(big).first(65536 - 42), status),
            MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(innerRequests.size(), before);

  inner[kIoctlMiscFunction] = [](const InnerRequest& r, uint32_t&) {
    Bytes reply(r.outputLength, 0);
    return reply;
  };
  EXPECT_EQ(channel->MF030D(0, 0, withZero, status), MISC_SUCCESS);
  EXPECT_EQ(channel->MF1301(1, 0, std::span<const uint8_t>(big).first(65519), status), MISC_SUCCESS);
  EXPECT_EQ(U32At(innerRequests.back().input, 0) & 0xFFFF0000u, 0xFFFF0000u) << "16 + 65519 fits 16 bits";
}

// A size query (empty buffer) answered "buffer too small" still hands out the size; only status
// 0 hands out data.
TEST_F(ChannelTest, MF011AReportsTheSizeOfATooSmallBuffer) {
  auto channel = OpenPlain(DriverKind::Session);
  uint8_t answer = 0;
  inner[kIoctlMiscFunction] = [&answer](const InnerRequest& r, uint32_t&) {
    Bytes reply = r.input;
    reply[0] = answer;
    const size_t g = 8 + 2 * 5 + 2;  // behind "Setup" and its terminator
    base::ByteWriter(reply).PatchU32(g + 16, 7);
    base::ByteWriter(reply).PatchU16(g + 20, 2);
    if (reply.size() >= g + 24) base::ByteWriter(reply).PatchU16(g + 22, 0xA55A);
    return reply;
  };
  for (const uint8_t status : {uint8_t{5}, uint8_t{0}, uint8_t{6}}) {
    answer = status;
    Bytes buffer(status == 0 ? 2 : 0);
    uint8_t got = 0xEE;
    uint32_t attributes = 0;
    uint16_t size = 0;
    ASSERT_EQ(channel->MF011A(u"Setup", {}, buffer, got, attributes, size), MISC_SUCCESS);
    EXPECT_EQ(got, status);
    EXPECT_EQ(size, status == 6 ? 0 : 2) << int{status};
    EXPECT_EQ(attributes, status == 6 ? 0u : 7u) << int{status};
    if (status == 0) {
      EXPECT_EQ(buffer, (Bytes{0x5A, 0xA5}));
    }
  }
}

TEST_F(ChannelTest, MF010CMasksTheValueToItsBitWidth) {
  auto channel = OpenPlain(DriverKind::Session);
  inner[kIoctlMiscFunction] = [](const InnerRequest& r, uint32_t&) {
    Bytes reply = r.input;
    reply[0] = 0;
    reply[12] = 1;
    base::ByteWriter(reply).PatchU32(20, 0xFFFFFFFE | 1u);
    return reply;
  };
  uint8_t status = 0xEE;
  uint32_t value = 0;
  ASSERT_EQ(channel->MF010C(153, status, value), MISC_SUCCESS);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(U32At(innerRequests[0].input, 8), 0x90u);
  EXPECT_EQ(U32At(innerRequests[0].input, 12), 153u);
  EXPECT_EQ(U32At(innerRequests[0].input, 16), 0x010C0090u);
  EXPECT_EQ(channel->MF010C(256, status, value), MISC_ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace misccommon_test
