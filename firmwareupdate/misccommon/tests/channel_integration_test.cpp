// Both driver kinds against the simulated driver (OpenSSL on its side) through the host's
// Devices and Cng backends: a full session, misc functions, the misc table, the model number and
// driver-side registry round trips.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "fake_system.h"
#include "misccommon/misc_common.h"
#include "platform/host/host_cng.h"
#include "platform/host/host_devices.h"
#include "simulator/driver/simulated_driver.h"

namespace {

using namespace MiscCommon;
using Bytes = std::vector<uint8_t>;
namespace sim = simulator::driver;

nlohmann::json Profile(int kind, bool encryption) {
  return {{"driver",
           {{"kind", kind},
            {"DriverVersion", "1.0.800.0"},
            {"encryption", encryption},
            {"miscTable",
             {{"header", {{"modelNumber", "KVL-NB01-ENA"}, {"modelExtension", "WXYZ"}}},
              {"entries", {{"20", "0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20"}}}}},
            {"registry", {{{"path", "SOFTWARE\\Korvelant\\PeakShift"}, {"name", "Enabled"}, {"dword", 5}}}}}}};
}

class ChannelIntegrationTest : public ::testing::TestWithParam<int> {
 protected:
  void Boot(bool encryption = true) {
    std::string error;
    ASSERT_TRUE(sim::SimulatedDriver::FromProfile(Profile(GetParam(), encryption), driver, error)) << error;
    devices = std::make_unique<platform::host::HostDevices>(*driver);
    channel = std::make_unique<CMiscCommon>(*devices, cng, system, random);
  }
  size_t Count(sim::TraceEntry::Kind kind) const {
    return static_cast<size_t>(std::ranges::count(driver->trace(), kind, &sim::TraceEntry::kind));
  }

  std::unique_ptr<sim::SimulatedDriver> driver;
  std::unique_ptr<platform::host::HostDevices> devices;
  platform::host::HostCng cng;
  fakes::FakeSystem system;
  HdrandState random;
  std::unique_ptr<CMiscCommon> channel;
};

TEST_P(ChannelIntegrationTest, SessionCarriesMiscFunctionsAndClosesAtTheEnd) {
  Boot();
  ASSERT_EQ(channel->Open(), MISC_SUCCESS) << base::ToUtf8(channel->LastMessage());
  EXPECT_EQ(static_cast<int>(channel->kind()), GetParam());
  ASSERT_TRUE(channel->HasSession());

  Bytes received;
  driver->misc().Register(0x1301, [&received](std::span<uint8_t> packet) {
    received.assign(packet.begin() + 16, packet.begin() + 16 + (packet[10] | packet[11] << 8));
    packet[0] = 0;
  });
  driver->misc().Register(0x02E3, [](std::span<uint8_t> packet) {
    packet[0] = 0;
    packet[8] = 1;
  });
  Bytes chunk(4000);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 13 + 7);
  uint8_t status = 0xEE, ac = 0;
  ASSERT_EQ(channel->MF1301(1, 0x1000, chunk, status), MISC_SUCCESS);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(received, chunk);
  ASSERT_EQ(channel->MF02E3(status, ac), MISC_SUCCESS);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ac, 1);

  // Busy twice: the call is asked twice, 100 ms apart, and status 4 reaches the caller.
  driver->AddFault(sim::MiscFault{0x02E3, uint8_t{4}, 0, 2, 0});
  ASSERT_EQ(channel->MF02E3(status, ac), MISC_SUCCESS);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(system.sleptMilliseconds, 100u);

  for (const sim::TraceEntry& entry : driver->trace()) EXPECT_FALSE(entry.sequenceMismatch);
  const uint32_t sessionId = channel->sessionId();
  channel.reset();
  ASSERT_EQ(Count(sim::TraceEntry::Kind::Close), 1u);
  const auto close = std::ranges::find(driver->trace(), sim::TraceEntry::Kind::Close, &sim::TraceEntry::kind);
  EXPECT_EQ(close->sessionId, sessionId);
}

TEST_P(ChannelIntegrationTest, MiscTableModelNumberAndRegistryRoundTrips) {
  Boot();
  ASSERT_EQ(channel->Open(), MISC_SUCCESS) << base::ToUtf8(channel->LastMessage());

  Bytes entry(32);
  uint32_t length = 32;
  ASSERT_EQ(channel->GetMiscTableData(20, entry, &length), MISC_SUCCESS) << base::ToUtf8(channel->LastMessage());
  EXPECT_EQ(length, 32u);
  EXPECT_EQ(entry[0], 0x01);
  EXPECT_EQ(entry[31], 0x20);

  Bytes model(20);
  length = 20;
  ASSERT_EQ(channel->GetModelNumber(1, model, &length), MISC_SUCCESS);
  EXPECT_EQ(std::string(model.begin(), model.begin() + length), "KVL-NB01-ENWXYZ");

  uint32_t value = 0;
  ASSERT_TRUE(channel->ReadRegistryDword(u"SOFTWARE\\Korvelant\\PeakShift", u"Enabled", value));
  EXPECT_EQ(value, 5u);
  ASSERT_TRUE(channel->WriteRegistryDword(u"SOFTWARE\\Korvelant\\PeakShift", u"Enabled", 0x0BADF00D));
  ASSERT_TRUE(channel->ReadRegistryDword(u"SOFTWARE\\Korvelant\\PeakShift", u"Enabled", value));
  EXPECT_EQ(value, 0x0BADF00Du);
  const sim::RegistryValue* stored = driver->registry().Find(u"SOFTWARE\\Korvelant\\PeakShift", u"Enabled");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->type, kRegDword);

  // A value larger than the caller's buffer: size and type come back with MISC_ERROR_MORE_DATA.
  const Bytes text = {'a', 0, 'b', 0, 'c', 0, 0, 0};
  ASSERT_EQ(channel->SetRegistry(kHkeyLocalMachine, u"SOFTWARE\\Korvelant", u"Text", 1, text), MISC_SUCCESS);
  Bytes small(4);
  uint32_t size = 4, type = 0;
  EXPECT_EQ(channel->QueryRegistry(kHkeyLocalMachine, u"SOFTWARE\\Korvelant", u"Text", &type, small, &size),
            MISC_ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(type, 1u);
}

TEST_P(ChannelIntegrationTest, ProbeNotSupported) {
  Boot(false);
  if (GetParam() == 1) {
    ASSERT_EQ(channel->Open(), MISC_SUCCESS);
    EXPECT_FALSE(channel->EncryptionEnabled());
    driver->misc().Register(0x02E3, [](std::span<uint8_t> packet) {
      packet[0] = 0;
      packet[8] = 1;
    });
    uint8_t status = 0xEE, ac = 0;
    ASSERT_EQ(channel->MF02E3(status, ac), MISC_SUCCESS) << base::ToUtf8(channel->LastMessage());
    EXPECT_EQ(ac, 1);
  } else {
    EXPECT_EQ(channel->Open(), MISC_ERROR_UNSUPPORTED);
    EXPECT_FALSE(channel->HasSession());
  }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ChannelIntegrationTest, ::testing::Values(1, 2),
                         [](const auto& instance) { return instance.param == 1 ? "SessionDriver" : "CapsuleDriver"; });

}  // namespace
