// Session set-up against the scripted drivers of fakes/session_drivers.h.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/byte_reader.h"
#include "base/text.h"
#include "channel_fixture.h"
#include "misccommon/crypto/big_number.h"
#include "misccommon/crypto/blowfish.h"
#include "misccommon/crypto/sha1.h"
#include "session_drivers.h"

namespace misccommon_test {
namespace {

using namespace MiscCommon;

using misccommon_fakes::CapsuleDriver;
using misccommon_fakes::SessionDriver;
constexpr uint32_t kSessionId = misccommon_fakes::kScriptedSessionId;

class SessionTest : public ChannelTest {
 protected:
  SessionDriver sessionDriver;
  void ServeSession() {
    Present(DriverKind::Session);
    driver().handlers[kIoctlSessionSetup] = [this](auto in, auto out, uint32_t& returned) {
      return sessionDriver.Answer(in, out, returned);
    };
    driver().handlers[kIoctlSessionClose] = misccommon_fakes::Reply({});
  }
};

TEST_F(SessionTest, KindOneSessionAgreesOnTheKeyAndClosesAtDestruction) {
  ServeSession();
  auto channel = MakeChannel();
  ASSERT_EQ(channel->Open(), MISC_SUCCESS) << base::ToUtf8(channel->LastMessage());
  EXPECT_TRUE(sessionDriver.applicationProofValid);
  EXPECT_TRUE(channel->HasSession());
  EXPECT_EQ(channel->sessionId(), kSessionId);
  EXPECT_EQ(channel->sequenceNumber(), 0u);

  // A capsule of 8 payload bytes is one block under the session key; the last 4 bytes stay zero.
  const Bytes payload = {1, 2, 3, 4, 5, 6, 7, 8};
  const HeapBuffer built = channel->_InitializeMessageCapsule(payload);
  Bytes capsule(built.begin(), built.end());
  ASSERT_EQ(capsule.size(), 24u);
  ASSERT_TRUE(channel->_Encrypt(capsule));
  BlowfishContext context{};
  ASSERT_TRUE(BlowfishInitialize(&context, sessionDriver.sessionKey));
  Bytes block(capsule.begin() + 12, capsule.begin() + 20);
  ASSERT_TRUE(BlowfishDecipher(&context, block));
  EXPECT_EQ(block, payload);
  EXPECT_EQ(U32At(capsule, 20), 0u);

  channel.reset();
  ASSERT_EQ(driver().CountOf(kIoctlSessionClose), 1u);
  EXPECT_EQ(driver().calls.back().input, U32Bytes(kSessionId));
  EXPECT_TRUE(driver().closed);
}

TEST_F(SessionTest, PhaseFailuresReportTheirMessageAndCloseOnlyAfterIniOne) {
  struct Case {
    const char* name;
    std::function<void(SessionDriver&, fakes::FakeSystem&)> fault;
    uint32_t result;
    std::u16string message;
    size_t closes;
  };
  const std::u16string prefix = u"MiscCommon::CMiscCommon::_Initialize: ";
  const Case cases[] = {
      {"no performance counter to seed from",
       [](SessionDriver&, fakes::FakeSystem& s) { s.performanceCounterError = platform::kErrorInvalidFunction; },
       MISC_ERROR_DEVICE_IO, prefix + u"hdrand_init failed", 0},
      {"Ini1 reply of 159 bytes", [](SessionDriver& d, auto&) { d.ini1ReplyLength = 159; }, MISC_ERROR_DEVICE_IO,
       prefix + u"DeviceIoControl failed.", 0},
      {"no memory for the proofs' work buffer", [this](SessionDriver&, auto&) { memory.refuseFrom = 264; },
       MISC_ERROR_NO_MEMORY, prefix + u"HeapAlloc (phase2) failed.", 1},
      {"Ini2 proof wrong in its last byte", [](SessionDriver& d, auto&) { d.corruptProof = true; },
       MISC_ERROR_UNAVAILABLE, prefix + u"Driver Authentication Failed.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices = {};
    sessionDriver = {};
    system.performanceCounterError = 0;
    memory.refuseFrom = SIZE_MAX;
    c.fault(sessionDriver, system);
    ServeSession();
    auto channel = MakeChannel();
    EXPECT_EQ(channel->Open(), c.result);
    EXPECT_EQ(channel->LastMessage(), c.message);
    EXPECT_FALSE(channel->HasSession());
    EXPECT_EQ(driver().CountOf(kIoctlSessionClose), c.closes);
    if (c.closes) {
      EXPECT_EQ(driver().calls.back().input, U32Bytes(kSessionId));
    }

    // Without a session every encapsulated request is refused before it reaches the driver.
    uint8_t status = 0, ac = 0;
    EXPECT_EQ(channel->MF02E3(status, ac), MISC_ERROR_DEVICE_IO);
    EXPECT_EQ(system.LastError(), platform::kErrorAccessDenied);
    EXPECT_EQ(driver().CountOf(kIoctlEncapsulated), 0u);
    channel.reset();
    EXPECT_EQ(driver().CountOf(kIoctlSessionClose), c.closes) << "no session, no close at destruction";
  }
}

TEST_F(SessionTest, ProbeNotSupportedGivesPlainTrafficOnKindOneAndUnsupportedOnKindTwo) {
  auto plain = OpenPlain(DriverKind::Session);
  EXPECT_FALSE(plain->EncryptionEnabled());
  EXPECT_EQ(driver().CountOf(kIoctlSessionSetup), 1u) << "only the probe";
  inner[kIoctlMiscFunction] = [](const InnerRequest& r, uint32_t&) { return Bytes(r.outputLength, 0); };
  uint8_t status = 0xEE, ac = 0xEE;
  ASSERT_EQ(plain->MF02E3(status, ac), MISC_SUCCESS);
  EXPECT_EQ(innerRequests.back().sessionId, 0u);
  EXPECT_EQ(innerRequests.back().input[0], 0xE3) << "the message travels unenciphered";

  devices = {};
  Present(DriverKind::Capsule);
  driver().handlers[kIoctlSessionSetup] = misccommon_fakes::Fail(platform::kErrorNotSupported);
  auto capsule = MakeChannel();
  EXPECT_EQ(capsule->Open(), MISC_ERROR_UNSUPPORTED);
  EXPECT_FALSE(capsule->EncryptionEnabled());
}

TEST_F(ChannelTest, KindTwoSessionChecksTheDriverStringWithItsTerminator) {
  for (const bool cutShort : {false, true}) {
    SCOPED_TRACE(cutShort ? "one character short, zero where the last one belongs" : "as sent by the driver");
    devices = {};
    CapsuleDriver capsuleDriver(cng);
    capsuleDriver.checkCutShort = cutShort;
    Present(DriverKind::Capsule);
    driver().handlers[kIoctlSessionSetup] = [&capsuleDriver](auto in, auto out, uint32_t& returned) {
      return capsuleDriver.Answer(in, out, returned);
    };
    driver().handlers[kIoctlSessionClose] = misccommon_fakes::Reply({});
    auto channel = MakeChannel();
    const uint32_t result = channel->Open();
    EXPECT_EQ(cng.lastDecryptStatus, 0) << "the reply deciphers; the comparison decides";
    if (cutShort) {
      EXPECT_EQ(result, MISC_ERROR_DEVICE_IO);
      EXPECT_FALSE(channel->HasSession());
      EXPECT_TRUE(channel->LastMessage().empty()) << "this failure has no message";
    } else {
      EXPECT_EQ(result, MISC_SUCCESS);
      EXPECT_TRUE(channel->HasSession());
      EXPECT_EQ(channel->sessionId(), kSessionId);
      EXPECT_TRUE(capsuleDriver.applicationCheckValid);
    }
    channel.reset();
    EXPECT_EQ(driver().CountOf(kIoctlSessionClose), cutShort ? 0u : 1u);
  }
}

TEST_F(ChannelTest, KindTwoKeyPairFailureIsAnInvalidParameter) {
  Present(DriverKind::Capsule);
  driver().handlers[kIoctlSessionSetup] = misccommon_fakes::Reply({});
  cng.keyPairStatus = platform::kStatusNotSupported;  // Wine has no ECDH P-521
  auto channel = MakeChannel();
  EXPECT_EQ(channel->Open(), MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(driver().CountOf(kIoctlSessionSetup), 1u) << "only the probe went out";
}

}  // namespace
}  // namespace misccommon_test
