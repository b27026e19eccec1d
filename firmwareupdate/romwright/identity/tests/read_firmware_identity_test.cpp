// Reading the current firmware identity through the driver channel, against misc functions
// answered by the simulated driver.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "base/text.h"
#include "core_test_support.h"
#include "fake_system.h"
#include "platform/host/host_cng.h"
#include "platform/host/host_devices.h"
#include "romwright/identity/read_firmware_identity.h"
#include "simulator/driver/simulated_driver.h"

namespace romwright {
namespace {

using Bytes = std::vector<uint8_t>;
namespace sim = simulator::driver;

// Misc table header of the profile: a V1.00L0F machine, so that a fallback shows.
nlohmann::json Profile() {
  // The machine has a misc table header and entry 20 but no registered functions, so each test
  // registers only the calls it wants answered. The fallback test expects build 0x1234 and sVer
  // 0x7 from this entry.
  return {{"driver",
           {{"kind", 1},
            {"encryption", false},
            {"DriverVersion", "1.0.800.0"},
            {"miscTable",
             {{"header",
               {{"biosId", "KVLU14AM"}, {"version", {1, 0, 0x0F, 0x42, 0x91}}, {"serial", "KVLFB00007"},
                {"modelNumber", "KV1499"}}},
              {"entries", {{"20", "2000000234120700000000000000000000000000000000000000000000000000"}}}}}}}};
}

// Bytes at offsets of a reply packet.
using ReplyFields = std::map<size_t, Bytes>;

class ReadFirmwareIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sim::SimulatedDriver::FromProfile(Profile(), driver, error)) << error;
    devices = std::make_unique<platform::host::HostDevices>(*driver);
    channel = std::make_unique<MiscCommon::CMiscCommon>(*devices, cng, system, random);
    ASSERT_EQ(channel->Open(), MiscCommon::MISC_SUCCESS);
  }

  // A function answered with status 0 and these reply bytes (or the given status).
  void Answer(uint16_t function, ReplyFields fields, uint8_t status = 0) {
    // Fields are copied first and the status goes into byte 0 last, so any field given at offset 0
    // is overwritten.
    driver->misc().Register(function, [fields, status](std::span<uint8_t> packet) {
      for (const auto& [offset, bytes] : fields) std::copy(bytes.begin(), bytes.end(), packet.begin() + offset);
      packet[0] = status;
    });
  }
  // MF021B by EC address.
  void AnswerEcBytes(std::map<uint8_t, uint8_t> values) {
    // The EC address is request byte 8 and the value replaces it; an address not in the map gets
    // status 1.
    driver->misc().Register(0x021B, [values](std::span<uint8_t> packet) {
      const auto found = values.find(packet[8]);
      packet[0] = found == values.end() ? 1 : 0;
      if (found != values.end()) packet[8] = found->second;
    });
  }
  // MF021E by its four request bytes: reply bytes 8 to 11.
  void AnswerEcCommands(std::map<std::array<uint8_t, 4>, std::array<uint8_t, 4>> replies) {
    // The reply overwrites the request bytes 8 to 11 in place; an unknown request gets status 1,
    // so the EcCommand helper fails.
    driver->misc().Register(0x021E, [replies](std::span<uint8_t> packet) {
      const std::array<uint8_t, 4> request = {packet[8], packet[9], packet[10], packet[11]};
      const auto found = replies.find(request);
      packet[0] = found == replies.end() ? 1 : 0;
      if (found != replies.end()) std::copy(found->second.begin(), found->second.end(), packet.begin() + 8);
    });
  }
  FirmwareIdentity Read() {
    FirmwareIdentity identity;
    // The read always returns 0; the tests check fields and log lines instead.
    EXPECT_EQ(ReadFirmwareIdentity(*channel, fakes.log, identity), 0u);
    return identity;
  }
  std::vector<std::u16string> Lines() { return fakes.LoggedTexts(); }

  // No terminator is added; the bytes are copied over a packet region whose other bytes are left
  // unchanged.
  static Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

  std::unique_ptr<sim::SimulatedDriver> driver;
  std::unique_ptr<platform::host::HostDevices> devices;
  platform::host::HostCng cng;
  fakes::FakeSystem system;
  MiscCommon::HdrandState random;
  std::unique_ptr<MiscCommon::CMiscCommon> channel;
  testing_support::CoreFakes fakes;
};

TEST_F(ReadFirmwareIdentityTest, EveryFacilityAnswering) {
  // Going by the expected log line, the bytes at offset 40 show up as build 1234 and sVer 0x2, and
  // the model as KV-1401.
  Answer(0x011F, {{8, Text("KVLU14A1")},
                  {32, {1, 0x00, 0x10, 'A', 0x90}},
                  {40, {0x34, 0x12, 0x02, 0x00}},
                  {48, {'K', 'V', 'L', 'S', 'N', 42, 0, 0}},
                  {56, Text("KV1401")}});
  // Address 0 gives bus 3, so LPC; address 0xF8 gives EC id 0x99, the threshold, so USB PD
  // controller 1 is read.
  AnswerEcBytes({{0x00, 3}, {0xF8, 0x99}});
  Answer(0x020F, {{9, {1, 0x50, 0x18, 0x20, 0}}});
  Answer(0x02B0, {{8, {16, 0, 1, 0, 25, 0, 0x8C, 0x07}}});
  Answer(0x02B3, {{8, {1, 0}}});
  driver->misc().Register(0x0248, [](std::span<uint8_t> packet) {
    packet[0] = 0;
    // Bytes 10 to 17 become 1,0,2,0,3,0,4,0, which read back as battery version {1, 2, 3, 4}.
    packet[8] = packet[8] == 0 ? 1 : 0;  // only battery 0 present
    for (uint8_t i = 0; i < 8; ++i) packet[10 + i] = static_cast<uint8_t>(i % 2 == 0 ? i / 2 + 1 : 0);
  });
  // Controller 1's reads at offsets 0, 3 and 5 give 01 02 03, 04 05 06 and 07 08 09. The last
  // overwrites byte 5, so the bytes are 01 02 03 04 05 07 08 09, which is 0x0908070504030201.
  AnswerEcCommands({{{0xC0, 0xC4, 0, 0}, {0, 2, 0x10, 0x05}},
                    {{0xC0, 0xC4, 0, 1}, {0, 'C', 0x00, 0}},
                    {{0xC0, 0xC4, 2, 0}, {0, 0x41, 0, 0}},
                    {{0xC0, 0xDE, 0, 0}, {0, 0xF0, 0xDE, 0xBC}},
                    {{0xC0, 0xDE, 3, 0}, {0, 0x9A, 0x78, 0xFF}},
                    {{0xC0, 0xDE, 5, 0}, {0, 0x56, 0x34, 0x12}},
                    {{0xC0, 0xBD, 4, 5}, {0, 0, 0, 0}},
                    {{0xC0, 0xDE, 0, 0x10}, {0, 1, 2, 3}},
                    {{0xC0, 0xDE, 3, 0x10}, {0, 4, 5, 6}},
                    {{0xC0, 0xDE, 5, 0x10}, {0, 7, 8, 9}}});

  const FirmwareIdentity identity = Read();
  EXPECT_EQ(identity.currentSver, 2);
  EXPECT_EQ(identity.ecBus, EcBus::Lpc);
  EXPECT_EQ(identity.meKind, MeKind::Me);
  EXPECT_EQ(identity.battery[0], (BatteryVersion{1, 2, 3, 4}));
  EXPECT_EQ(identity.battery[1], kAbsentBattery);
  EXPECT_EQ(identity.baseEcSupported, 1u);
  EXPECT_EQ(identity.usbPd[0], 0x123456789ABCDEF0u);
  EXPECT_EQ(identity.usbPd[1], 0x0908070504030201u);  // the third read overwrites byte 5
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{
                         u"  MF011F: Driver Error=0x0, Bios Error=0x0",
                         u"BIOS id=KVLU14A1, ver=V1.00L10A M90-1234, sVer=0x2, serial=KVLSN00042, model=KV-1401",
                         u"LPC EC ver=V1.50L18, id=0x99",
                         // The misc table's BIOS id is in the built-in table: MF02B3 is not asked.
                         u"ME ver=16.1.25.1932, sku=Mini SKU",
                         u"Base EC ver=V2.10L05C, id=0x41",
                         u"USBPD#0 ver=DE.F0.123456.78, model=9ABC, model_id=9ABCDEF0",
                         u"USBPD#1 ver=02.01.090807.05, model=0403, model_id=04030201",
                     }));
}

TEST_F(ReadFirmwareIdentityTest, NothingAnsweringFallsBackToTheMiscTableOnly) {
  // Unregistered functions answer with status 0xFF, as the first log line shows, so the BIOS comes
  // from the misc table and every other read fails.
  const FirmwareIdentity identity = Read();
  EXPECT_EQ(identity.currentBios.build, 0x1234);
  // The bus byte is never read, so ecBus keeps its initial None and no EC line is logged.
  EXPECT_EQ(identity.ecBus, EcBus::None);
  EXPECT_EQ(identity.meKind, MeKind::Txe);
  EXPECT_EQ(identity.battery[0], kAbsentBattery);
  EXPECT_EQ(identity.usbPd0Supported + identity.usbPd1Supported + identity.baseEcSupported, 0u);
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{
                         u"  MF011F: Driver Error=0x0, Bios Error=0xFF",
                         u"  MF011F fail, getting data from misc table instead.",
                         u"BIOS id=KVLU14AM, ver=V1.00L0FB M91-1234, sVer=0x7, serial=KVLFB00007, model=KV-1499",
                         u"TXE ver=, sku=Mini SKU",
                         u"Base EC update is not supported",
                         u"USBPD#0 update is not supported",
                         u"USBPD#1 update is not supported",
                     }));
}

TEST_F(ReadFirmwareIdentityTest, MiscTableEntryOfAnOldRevisionGivesNoSver) {
  // Entry 20 of revision 1: build only.
  std::string error;
  // The profile is fixed when the driver is built, so the whole chain is rebuilt, replacing what
  // SetUp made.
  nlohmann::json profile = Profile();
  profile["driver"]["miscTable"]["entries"]["20"] = "2000000134120700000000000000000000000000000000000000000000000000";
  ASSERT_TRUE(sim::SimulatedDriver::FromProfile(profile, driver, error)) << error;
  devices = std::make_unique<platform::host::HostDevices>(*driver);
  channel = std::make_unique<MiscCommon::CMiscCommon>(*devices, cng, system, random);
  ASSERT_EQ(channel->Open(), MiscCommon::MISC_SUCCESS);
  const FirmwareIdentity identity = Read();
  EXPECT_EQ(identity.currentBios.build, 0x1234);
  EXPECT_EQ(identity.currentSver, 0);
}

TEST_F(ReadFirmwareIdentityTest, MeSkuFromTheBuiltInTableBeforeAsking) {
  // The misc table's BIOS id KVLU14AM is a mini-SKU board; MF02B3 would say otherwise.
  Answer(0x02B0, {{8, {16, 0, 0, 0, 0, 0, 1, 0}}});
  Answer(0x02B3, {{8, {1, 0}}});
  EXPECT_EQ(Read().currentMeSku, 2);
}

TEST_F(ReadFirmwareIdentityTest, EspiBusAndATxe) {
  // Bus 6 is above the LPC limit, so eSPI; EC id 0x22 is below 0x99, so controller 1 is not read.
  AnswerEcBytes({{0x00, 6}, {0xF8, 0x22}});
  Answer(0x020F, {{9, {2, 0x00, 0x11, 0, 0x12}}});
  // Status 1 makes MF02B0 fail, sending the read down the TXE path through MF02E1.
  Answer(0x02B0, {}, 1);
  Answer(0x02E1, {{8, {4, 0, 0, 0, 3, 0, 0x20, 0}}});
  const FirmwareIdentity identity = Read();
  EXPECT_EQ(identity.ecBus, EcBus::Espi);
  // The eSPI fields were filled, so the LPC id keeps its initial 0.
  EXPECT_EQ(identity.lpcEcId, 0);
  const auto lines = Lines();
  EXPECT_EQ(lines[3], u"ESPI EC ver=V2.00L11 M12, id=0x22");
  EXPECT_EQ(lines[4], u"TXE ver=4.0.3.0032, sku=Mini SKU");
  EXPECT_EQ(lines[6], u"USBPD#0 update is not supported");
}

}  // namespace
}  // namespace romwright
