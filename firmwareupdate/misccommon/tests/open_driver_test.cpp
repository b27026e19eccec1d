#include <gtest/gtest.h>

#include "base/text.h"
#include "channel_fixture.h"

namespace misccommon_test {
namespace {

using namespace MiscCommon;

TEST_F(ChannelTest, CapsuleDriverClassWinsWhenBothArePresent) {
  Present(DriverKind::Session, u"1.0.8.0");
  devices.interfaces[kSessionDriverInterface].devicePath = u"session-path";
  Present(DriverKind::Capsule, u"1.0.9.0");
  devices.interfaces[kCapsuleDriverInterface].devicePath = u"capsule-path";
  auto channel = MakeChannel();

  ASSERT_EQ(channel->OpenDriver(), MISC_SUCCESS);
  EXPECT_EQ(channel->kind(), DriverKind::Capsule);
  EXPECT_EQ(devices.openedPaths, std::vector<std::u16string>{u"capsule-path"});
  EXPECT_EQ(channel->version().build, 9);
  EXPECT_TRUE(channel->LastMessage().empty());
}

TEST_F(ChannelTest, DriverVersionIsParsedLikeScanf) {
  struct Case {
    std::u16string text;
    DriverVersion expected;
  };
  const Case cases[] = {{u"1.0.800.3", {1, 0, 800, 3}}, {u"2.1", {2, 1, 0, 0}}, {u" 1. 0.-7.x", {1, 0, -7, 0}},
                        {u"", {0, 0, 0, 0}},           {u"v1.0.8.0", {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    const DriverVersion v = ParseDriverVersion(c.text);
    EXPECT_EQ(std::tie(v.major, v.minor, v.build, v.revision),
              std::tie(c.expected.major, c.expected.minor, c.expected.build, c.expected.revision));
  }
}

// Version gates: calls from 1.0.8, misc table entries from 1.0.800; nothing below reaches the driver.
TEST_F(ChannelTest, VersionGatesDecideWithoutTouchingTheDriver) {
  struct Case {
    std::u16string version;
    uint32_t call, table;
  };
  const Case cases[] = {{u"1.0.7.0", MISC_ERROR_UNSUPPORTED, MISC_ERROR_UNSUPPORTED},
                        {u"1.0.8.0", MISC_SUCCESS, MISC_ERROR_UNSUPPORTED},
                        {u"1.0.799.0", MISC_SUCCESS, MISC_ERROR_UNSUPPORTED},
                        {u"1.0.800.0", MISC_SUCCESS, MISC_SUCCESS},
                        {u"1.1.0.0", MISC_SUCCESS, MISC_SUCCESS}};
  for (const Case& c : cases) {
    SCOPED_TRACE(base::ToUtf8(c.version));
    devices = {};
    inner.clear();
    inner[kIoctlMiscFunction] = [](const InnerRequest& r, uint32_t&) {
      Bytes reply = r.input;
      reply.resize(r.outputLength);
      reply[0] = 0;
      return reply;
    };
    inner[kIoctlMiscTableData] = [](const InnerRequest&, uint32_t&) { return Bytes{1, 2, 3, 4}; };
    auto channel = OpenPlain(DriverKind::Session, c.version);
    const size_t probes = driver().calls.size();
    uint8_t status = 0xEE, ac = 0;
    EXPECT_EQ(channel->MF02E3(status, ac), c.call);
    std::array<uint8_t, 4> entry{};
    uint32_t length = 4;
    EXPECT_EQ(channel->GetMiscTableData(20, entry, &length), c.table);
    if (c.call == MISC_ERROR_UNSUPPORTED) {
      EXPECT_EQ(driver().calls.size(), 0u) << "neither a probe nor a call";
      EXPECT_FALSE(channel->HasSession());
    } else {
      EXPECT_EQ(driver().calls.size(), probes + (c.table == MISC_SUCCESS ? 2 : 1));
    }
  }
}

TEST_F(ChannelTest, DiscoveryFailuresNameTheFailingStepAndKeepTheLastError) {
  struct Case {
    const char* name;
    std::function<void(misccommon_fakes::ScriptedDevices&)> fault;
    uint32_t result;
    std::u16string message;
    platform::Win32Error lastError;
  };
  const std::u16string prefix = u"MiscCommon::CMiscCommon::OpenDriver: ";
  const Case cases[] = {
      {"class devices", [](auto& d) { d.interfaces[kSessionDriverInterface].classDevsError = 13; },
       MISC_ERROR_UNAVAILABLE, prefix + u"SetupDiGetClassDevs failed.", 13},
      {"no interface", [](auto& d) { d.interfaces.clear(); }, MISC_ERROR_UNAVAILABLE,
       prefix + u"SetupDiEnumDeviceInterfaces failed.", 259},
      {"detail size", [](auto& d) { d.interfaces[kSessionDriverInterface].detailSizeError = 0; },
       MISC_ERROR_DEVICE_IO, prefix + u"SetupDiGetDeviceInterfaceDetail (First time) failed.", 0},
      {"detail", [](auto& d) { d.interfaces[kSessionDriverInterface].detailError = 1784; }, MISC_ERROR_DEVICE_IO,
       prefix + u"SetupDiGetDeviceInterfaceDetail (Second time) failed.", 1784},
      {"software key", [](auto& d) { d.interfaces[kSessionDriverInterface].regKeyError = 2; }, MISC_ERROR_DEVICE_IO,
       prefix + u"SetupDiOpenDevRegKey failed.", 2},
      {"value", [](auto& d) { d.interfaces[kSessionDriverInterface].regValueError = 234; }, MISC_ERROR_DEVICE_IO,
       prefix + u"RegQueryValueEx failed.", 234},
      {"create file", [](auto& d) { d.openError = 5; }, MISC_ERROR_OPEN_FAILED, prefix + u"CreateFile failed.", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices = {};
    Present(DriverKind::Session);
    c.fault(devices);
    system.SetLastError(0xDEAD);
    auto channel = MakeChannel();
    EXPECT_EQ(channel->OpenDriver(), c.result);
    EXPECT_EQ(channel->LastMessage(), c.message);
    EXPECT_EQ(system.LastError(), c.lastError);
    EXPECT_FALSE(channel->IsOpen());
  }
}

TEST_F(ChannelTest, AFailedVersionReadReleasesTheVersionTextAndASecondOpenKeepsTheFirst) {
  Present(DriverKind::Session, u"1.0.8.0");
  devices.interfaces[kSessionDriverInterface].regValueError = 2;
  auto channel = MakeChannel();
  EXPECT_EQ(channel->OpenDriver(), MISC_ERROR_DEVICE_IO);
  EXPECT_FALSE(channel->HasVersionText());

  devices.interfaces[kSessionDriverInterface].regValueError = 0;
  ASSERT_EQ(channel->OpenDriver(), MISC_SUCCESS);
  devices.interfaces[kSessionDriverInterface].driverVersion = u"9.9.9.9";
  ASSERT_EQ(channel->OpenDriver(), MISC_SUCCESS);
  EXPECT_EQ(channel->version().major, 1) << "the version is read only while none is held";
}

}  // namespace
}  // namespace misccommon_test
