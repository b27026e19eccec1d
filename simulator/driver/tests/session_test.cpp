// Both session protocols against the program's end written on OpenSSL, and the capsule exchange.
#include <gtest/gtest.h>

#include "driver_fixture.h"
#include "keystream.h"
#include "known_answers/kind2_keystream.h"

namespace simulator::driver::testing {
namespace {

struct KindCase {
  const char* name;
  int kind;
};

class SessionTest : public ::testing::TestWithParam<KindCase> {
 protected:
  void SetUp() override { driver_ = MakeDriver({{"kind", GetParam().kind}}); }
  std::unique_ptr<SimulatedDriver> driver_;
};

TEST_P(SessionTest, SessionCarriesMiscFunctionsUntilClosed) {
  ProgramChannel channel(*driver_, driver_->OpenHandle());
  ASSERT_EQ(channel.Open(), 0u) << channel.failure();
  ASSERT_TRUE(channel.encrypted());
  EXPECT_EQ(driver_->sessionIds(), std::vector<uint32_t>{channel.sessionId()});

  for (int round = 0; round < 3; ++round) {
    const CallResult reply = channel.CallMisc(MiscPacket(kEchoFunction, {1, 2, 3, static_cast<uint8_t>(round)}, 14));
    ASSERT_EQ(reply.error, 0u);
    EXPECT_EQ(reply.output, (Bytes{0, 0x02, 12, 0, 14, 0, 0, 0, 2, 3, 4, static_cast<uint8_t>(round + 1), 0, 0}));
  }
  const auto inner = EntriesOf(*driver_, TraceEntry::Kind::Inner);
  ASSERT_EQ(inner.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(inner[i].sequence, i);
    EXPECT_FALSE(inner[i].sequenceMismatch);
    EXPECT_EQ(inner[i].sessionId, channel.sessionId());
  }
  EXPECT_EQ(EntriesOf(*driver_, TraceEntry::Kind::MiscFunction).back().function, kEchoFunction);

  channel.Close();
  EXPECT_TRUE(driver_->sessionIds().empty());
  EXPECT_EQ(channel.CallMisc(MiscPacket(kEchoFunction, {1}, 9)).error, 5u);  // ERROR_ACCESS_DENIED
}

TEST_P(SessionTest, EachOpenedDeviceHasItsOwnSession) {
  ProgramChannel primary(*driver_, driver_->OpenHandle());
  ProgramChannel secondary(*driver_, driver_->OpenHandle());
  ASSERT_EQ(primary.Open(), 0u);
  ASSERT_EQ(secondary.Open(), 0u);
  EXPECT_NE(primary.sessionId(), secondary.sessionId());
  EXPECT_EQ(primary.CallMisc(MiscPacket(kEchoFunction, {7}, 9)).output.at(8), 8);
  EXPECT_EQ(secondary.CallMisc(MiscPacket(kEchoFunction, {9}, 9)).output.at(8), 10);
  for (const TraceEntry& entry : EntriesOf(*driver_, TraceEntry::Kind::Inner)) EXPECT_FALSE(entry.sequenceMismatch);
}

TEST_P(SessionTest, SequenceMismatchIsTracedNotRefused) {
  ProgramChannel channel(*driver_, driver_->OpenHandle());
  ASSERT_EQ(channel.Open(), 0u);
  channel.sequence() = 5;
  EXPECT_EQ(channel.CallMisc(MiscPacket(kEchoFunction, {1}, 9)).error, 0u);
  EXPECT_EQ(channel.CallMisc(MiscPacket(kEchoFunction, {1}, 9)).error, 0u);
  const auto inner = EntriesOf(*driver_, TraceEntry::Kind::Inner);
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_TRUE(inner[0].sequenceMismatch);
  EXPECT_EQ(inner[0].sequence, 5u);
  EXPECT_FALSE(inner[1].sequenceMismatch);  // the driver follows the program from there
}

TEST_P(SessionTest, ReplyLargerThanTheCallersBufferReportsMoreData) {
  driver_->registry().Set(u"SOFTWARE\\Korvelant", u"Blob", RegistryValue{3, Bytes(40, 0xAB)});
  ProgramChannel channel(*driver_, driver_->OpenHandle());
  ASSERT_EQ(channel.Open(), 0u);
  const Bytes path = Utf16z(u"software\\korvelant");
  const Bytes name = Utf16z(u"BLOB");
  Bytes query = Cat4(0x49516752, static_cast<uint32_t>(path.size() + name.size() + 19), 15 + 8,
                     static_cast<uint32_t>(path.size()));
  query.insert(query.end(), path.begin(), path.end());
  query.insert(query.end(), name.begin(), name.end());
  query.resize(query.size() + 3);
  const CallResult reply = channel.Call(kIoctlRegistryQuery, query, 15 + 8);
  EXPECT_EQ(reply.error, 234u);  // ERROR_MORE_DATA
  ASSERT_GE(reply.output.size(), 12u);
  EXPECT_EQ(U32At(reply.output, 0), 40u);
  EXPECT_EQ(U32At(reply.output, 4), 0x4F516752u);
  EXPECT_EQ(U32At(reply.output, 8), 3u);
  EXPECT_EQ(channel.sequence(), 1u);  // bytes came back, so the exchange counts
}

TEST_P(SessionTest, UnknownFunctionAnswersStatusFF) {
  ProgramChannel channel(*driver_, driver_->OpenHandle());
  ASSERT_EQ(channel.Open(), 0u);
  const CallResult reply = channel.CallMisc(MiscPacket(0x7E7E, {}, 8));
  ASSERT_EQ(reply.error, 0u);
  EXPECT_EQ(reply.output.at(0), 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SessionTest, ::testing::Values(KindCase{"Kind1", 1}, KindCase{"Kind2", 2}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(Kind1SessionTest, WrongApplicationProofIsRefusedAndForgotten) {
  auto driver = MakeDriver({{"kind", 1}});
  ProgramChannel channel(*driver, driver->OpenHandle());
  EXPECT_EQ(channel.Open(/*tamperProof=*/true), 5u);
  EXPECT_EQ(channel.failure(), "Ini2");
  EXPECT_TRUE(driver->sessionIds().empty());
}

using known_answers::KeystreamAnswer;
using known_answers::kKeystreamAnswers;

TEST(Kind2ScrambleTest, DriverAndProgramSideKeystreamsGiveTheKnownAnswers) {
  for (const KeystreamAnswer& answer : kKeystreamAnswers) {
    const auto& w = answer.words;
    const Bytes expected = Cat4(w[0], w[1], w[2], w[3]);
    Bytes driverSide(expected.size(), 0);
    Keystream(answer.seed).Apply(driverSide);
    Bytes programSide(expected.size(), 0);
    ProgramKeystream(answer.seed).Apply(programSide);
    EXPECT_EQ(driverSide, expected) << std::hex << "seed 0x" << answer.seed;
    EXPECT_EQ(programSide, expected) << std::hex << "seed 0x" << answer.seed;
  }
}

TEST(Kind2ScrambleTest, ScrambledRequestAndReplyUseOneKeystream) {
  auto driver = MakeDriver({{"kind", 2}});
  Bytes seen;
  driver->misc().Register(0x0133, [&](std::span<uint8_t> packet) {
    seen.assign(packet.begin(), packet.begin() + 9);
    packet[0] = 0;
    packet[8] = 0x5A;
  });
  ProgramChannel channel(*driver, driver->OpenHandle());
  ASSERT_EQ(channel.Open(), 0u);
  // 9 request bytes use three keystream words; the reply is scrambled from the fourth on.
  const Bytes packet = MiscPacket(0x0133, {0x42}, 9);
  const CallResult reply = channel.CallMisc(packet, 0xCAFEF00D);
  EXPECT_EQ(seen, Bytes(packet.begin(), packet.begin() + 9));
  ASSERT_EQ(reply.error, 0u);
  EXPECT_EQ(reply.output.at(8), 0x5A);
  const TraceEntry misc = EntriesOf(*driver, TraceEntry::Kind::MiscFunction).back();
  EXPECT_TRUE(misc.scrambled);
  EXPECT_EQ(EntriesOf(*driver, TraceEntry::Kind::Inner).back().innerCode, kIoctlMiscFunction);

  // Bit 7 of the group: unscrambled, seed 0, inner code 0x222970; dispatched without the bit.
  const CallResult plain = channel.CallMisc(MiscPacket(0x8133, {0x42}, 9));
  ASSERT_EQ(plain.error, 0u);
  EXPECT_EQ(plain.output.at(0), 0);
  EXPECT_EQ(plain.output.at(8), 0x5A);
  EXPECT_EQ(EntriesOf(*driver, TraceEntry::Kind::Inner).back().innerCode, kIoctlMiscFunctionPlain);
  EXPECT_FALSE(EntriesOf(*driver, TraceEntry::Kind::MiscFunction).back().scrambled);
}

TEST(PlainTrafficTest, ProbeSaysNotSupportedAndCapsulesAreClear) {
  auto driver = MakeDriver({{"kind", 1}, {"encryption", false}});
  ProgramChannel channel(*driver, driver->OpenHandle());
  ASSERT_EQ(channel.Open(), 0u);
  EXPECT_FALSE(channel.encrypted());
  const CallResult reply = channel.CallMisc(MiscPacket(kEchoFunction, {1, 2}, 10));
  ASSERT_EQ(reply.error, 0u);
  EXPECT_EQ(reply.output.at(9), 3);
  EXPECT_EQ(EntriesOf(*driver, TraceEntry::Kind::Inner).back().sessionId, 0u);
  // Phase requests are refused like the probe.
  EXPECT_EQ(driver->Control(kIoctlSession, Le32(0x31696E49), 520, 1).error, 50u);
}

}  // namespace
}  // namespace simulator::driver::testing
