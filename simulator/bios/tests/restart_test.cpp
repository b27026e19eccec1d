// The update at the next restart or shutdown: the firmware written, kept in the sandbox, and seen
// by a new machine of the same profile and sandbox (a second program run).
#include <gtest/gtest.h>

#include <fstream>

#include "bios_fixture.h"

namespace simulator::bios::testing {
namespace {

using nlohmann::json;

// Build 7 and sVer 2 differ from the RomLayout defaults of 0 and 1, and the header version {1, 0,
// 0x11, 0, 0} differs from the default machine's {1, 0, 0x10, 0, 0}. The extra entry 30 is
// Entry30, which already carries a valid checksum at byte 7.
RomLayout Successor() {
  RomLayout layout;
  layout.build = 0x0007;
  layout.sVer = 0x0002;
  layout.entries[30] = Entry30();
  return layout;
}

class Restart : public BiosFixture {
 protected:
  // Uploads under `flag`, then sends each configuration pair through MF1309, then asks for the
  // update with MF130A. Every reply's status byte must be 0. Pairs are sent in key order because
  // the map sorts them, not in the order the caller wrote them.
  void RequestUpdate(uint16_t flag, const Bytes& capsule, std::map<uint32_t, uint32_t> configuration = {{0, 1}}) {
    Upload(flag, capsule);
    for (const auto& [type, value] : configuration) {
      // The reply length of 20 leaves room for the 8-byte packet header and the three 32-bit
      // words. Only the status byte is read.
      ASSERT_EQ(Call(kMF1309, Join({Le32(2), Le32(type), Le32(value)}), 20)[0], 0);
    }
    ASSERT_EQ(Call(kMF130A, Le32(0), 8)[0], 0);
  }

  // The next run: a new BIOS of the same profile member and sandbox.
  std::unique_ptr<SimulatedBios> NextRun(const json& biosMember = nullptr) {
    // Built the same way as BiosFixture::Make, with the same sandbox path, so whatever the earlier
    // machine left in the sandbox is read back. It is not registered on any dispatcher, so each
    // test registers or attaches it itself.
    json machine = json::object();
    if (!biosMember.is_null()) machine["bios"] = biosMember;
    std::unique_ptr<SimulatedBios> next;
    std::string error;
    // EXPECT rather than ASSERT because gtest's ASSERT macros need a void function. On failure
    // this returns null, which callers check with ASSERT_NE or use directly.
    EXPECT_TRUE(SimulatedBios::FromProfile(machine, sandbox_.path(), next, error)) << error;
    return next;
  }
};

// MF1307 answering 0 shows the upload is held. Without an accepted MF130A or MF1304 request, the
// restart drops the upload instead of writing it.
TEST_F(Restart, WithoutAnAcceptedRequestNothingChanges) {
  Make();
  Upload(2, BuildRom(Successor()));
  ASSERT_EQ(Call(kMF1307, Le32(0), 12)[0], 0);
  const SimulatedBios::PowerCycleResult result = bios_->Restart();
  EXPECT_FALSE(result.updated);
  EXPECT_TRUE(result.error.empty());
  EXPECT_EQ(bios_->config().identity.version, (VersionBytes{1, 0, 0x10, 0, 0}));
  EXPECT_TRUE(bios_->uploaded(2).empty());
  // No state file exists, because nothing was accepted and so nothing was persisted.
  EXPECT_FALSE(std::filesystem::exists(SimulatedBios::StateFile(sandbox_.path())));
  EXPECT_EQ(Call(kMF1307, Le32(0), 12)[0], kStatusUnknownCapsule);  // the upload is gone
}

TEST_F(Restart, BiosUpdateIsSeenByTheNextRun) {
  Make();
  RequestUpdate(2, WrapCapsuleFile(BuildRom(Successor())));
  const SimulatedBios::PowerCycleResult result = bios_->Restart();
  ASSERT_TRUE(result.updated);
  ASSERT_TRUE(result.error.empty()) << result.error;
  EXPECT_FALSE(bios_->pendingUpdate().has_value());
  // The first restart consumes the pending request, so a second one finds nothing to write.
  EXPECT_FALSE(bios_->Restart().updated);  // once only

  std::unique_ptr<SimulatedBios> next = NextRun();
  ASSERT_NE(next, nullptr);
  driver::MiscDispatcher misc;
  next->Register(misc);
  // Reads the misc table through MF011F with an 80-byte reply. The version is at reply offset 32,
  // build and sVer at 40, and the serial at 48.
  Bytes reply = Packet(kMF011F, {0, 0}, 80);
  misc.Dispatch(reply);
  ASSERT_EQ(reply[0], 0);
  EXPECT_EQ(Slice(reply, 32, 5), (Bytes{1, 0, 0x11, 0, 0}));
  EXPECT_EQ(Slice(reply, 40, 4), (Bytes{0x07, 0, 0x02, 0}));  // build, sVer
  // The serial is the running machine's, not the image's "IMAGE" and 7. With only type 0
  // configured the old serial is kept; compare MiscDataNotPreservedTakesTheImagesSerial.
  EXPECT_EQ(Slice(reply, 48, 8), (Bytes{'K', 'V', 'L', 'S', 'N', 42, 0, 0}));  // serial kept
  EXPECT_EQ(next->config().me.version, (VersionWords{16, 1, 25, 1932}));
}

TEST_F(Restart, DriverServesTheNewMiscTable) {
  std::unique_ptr<driver::SimulatedDriver> driver;
  std::string error;
  ASSERT_TRUE(driver::SimulatedDriver::FromProfile(json::object(), driver, error)) << error;
  Make();
  bios_->Attach(*driver);
  // Three pieces split the ROM into three records separated by scripts and signature blocks. The
  // update still applies, so the pieces are joined back into one ROM.
  RequestUpdate(2, WrapBiosGuard(BuildRom(Successor()), 3));
  // Shutdown applies the update just as Restart does. The driver was attached beforehand and is
  // not attached again.
  ASSERT_TRUE(bios_->Shutdown().updated);

  // The running driver and one of the next run both serve the new header, with the machine's serial.
  Bytes expected = MiscTableHeader(Successor());
  // The header is rebuilt with the serial at offsets 32 to 39: five characters, then the number 42
  // as three little-endian bytes at 37. The checksum at 127 is then recomputed, because changing
  // the serial breaks the old sum.
  const Bytes serial{'K', 'V', 'L', 'S', 'N', 42, 0, 0};
  std::copy(serial.begin(), serial.end(), expected.begin() + 32);
  FixChecksum(expected, 127);
  EXPECT_EQ(driver->Control(driver::kIoctlMiscTableHeader, {}, 128).output, expected);

  std::unique_ptr<driver::SimulatedDriver> nextDriver;
  ASSERT_TRUE(driver::SimulatedDriver::FromProfile(json::object(), nextDriver, error)) << error;
  // A fresh driver attached to a BIOS of the next run serves the same bytes, so the new header and
  // the kept serial came from the sandbox.
  NextRun()->Attach(*nextDriver);
  EXPECT_EQ(nextDriver->Control(driver::kIoctlMiscTableHeader, {}, 128).output, expected);
}

// What the NVRAM compatibility and password encoding checks read of the current BIOS.
TEST_F(Restart, NvramHashAndExtendedAttributeBecomeTheCapsules) {
  std::unique_ptr<driver::SimulatedDriver> driver;
  std::string error;
  // readEntry30 sends function 0x0116 with entry id 30 (top bit set), length 0x100 and offset 0.
  // Its reply length of 20 + 0x100 leaves room for the 20-byte front and the data.
  ASSERT_TRUE(driver::SimulatedDriver::FromProfile(json{{"driver", {{"kind", 2}}}}, driver, error)) << error;
  Make();
  bios_->Attach(*driver);
  const auto readEntry30 = [&driver] {
    Bytes packet = Packet(0x0116, Join({Le32(0x80000000u | 30), Le32(0x100), Le32(0)}), 20 + 0x100);
    driver->misc().Dispatch(packet);
    return packet;
  };
  // Before the update the read must fail, so that the later success can only come from the
  // capsule's table.
  ASSERT_NE(readEntry30()[0], 0) << "the profile's table has no entry 30";

  RomLayout successor = Successor();
  successor.extendedAttribute = 0x0400;  // SHA256 password encoding
  Bytes entry30 = Entry30();
  // Byte 8 is changed from 0xA0 to 0x11 so that the hash differs from the default Entry30. Byte 7
  // is the entry's checksum, so it is recomputed.
  entry30[8] = 0x11;
  FixChecksum(entry30, 7);
  successor.entries[30] = entry30;
  RequestUpdate(2, BuildRom(successor));
  ASSERT_TRUE(bios_->Restart().updated);

  // MiscTableHeader writes extendedAttribute little-endian at offset 80, so 0x0400 reads back as
  // {0x00, 0x04}.
  EXPECT_EQ(Slice(driver->Control(driver::kIoctlMiscTableHeader, {}, 128).output, 80, 2), (Bytes{0x00, 0x04}));
  const Bytes reply = readEntry30();
  ASSERT_EQ(reply[0], 0);
  // The reply reports the entry's length, 40, at offset 12, and the entry bytes start at offset
  // 20.
  EXPECT_EQ(Slice(reply, 12, 4), Le32(40));
  EXPECT_EQ(Slice(reply, 20, 40), entry30);
}

TEST_F(Restart, MiscDataNotPreservedTakesTheImagesSerial) {
  Make();
  // Type 1 with value 0xFFFFFFFE is the setting that makes the next run take the image's serial
  // "IMAGE" and 7 instead of the machine's. Listing {0, 1} second changes nothing, since the map
  // sends type 0 first.
  RequestUpdate(2, BuildRom(Successor()), {{1, 0xFFFFFFFE}, {0, 1}});
  ASSERT_TRUE(bios_->Restart().updated);
  const BiosIdentity identity = NextRun()->config().identity;
  EXPECT_EQ(identity.serialCharacters, "IMAGE");
  EXPECT_EQ(identity.serialNumber, 7u);
}

// The legacy interface needs the same "bios" member in the next run too, or that run would be
// built from the defaults.
TEST_F(Restart, LegacyRequestUpdatesToo) {
  const json legacy = {{"updateInterface", {{"minor", 3}}}};
  Make(legacy);
  Upload(0, BuildRom(Successor()));
  ASSERT_EQ(Call(kMF1304, Le32(0x1F), 8)[0], 0);
  ASSERT_TRUE(bios_->Restart().updated);
  EXPECT_EQ(NextRun(legacy)->config().identity.version, (VersionBytes{1, 0, 0x11, 0, 0}));
}

// One component update. The capsule is uploaded under `uploadFlag`, `configurationType` is set to
// 1, and after a restart `check` inspects the next run's configuration.
struct ComponentCase {
  const char* name;
  json biosMember;
  uint16_t uploadFlag;
  Bytes capsule;
  uint32_t configurationType;
  void (*check)(const BiosConfig& config);
};

// Lets gtest print a failing parameter as its name instead of dumping its bytes.
void PrintTo(const ComponentCase& c, std::ostream* out) { *out << c.name; }

class ComponentUpdates : public Restart, public ::testing::WithParamInterface<ComponentCase> {};

TEST_P(ComponentUpdates, NextRunSeesTheNewFirmware) {
  const ComponentCase& c = GetParam();
  Make(c.biosMember);
  RequestUpdate(c.uploadFlag, c.capsule, {{c.configurationType, 1}});
  ASSERT_TRUE(bios_->Restart().updated);
  std::unique_ptr<SimulatedBios> next = NextRun(c.biosMember);
  ASSERT_NE(next, nullptr);
  c.check(next->config());
}

// Gives every component case a target: two batteries, a base EC, two USB-PD controllers, and the
// ME capsule version and SKU.
const json kEverything = {
    {"batteries", {json::object(), json::object()}},
    {"baseEc", {{"present", true}}},
    {"usbPd", {json::object(), json::object()}},
    {"me", {{"capsuleVersion", {16, 1, 30, 2000}}, {"capsuleSku", 2}}},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentUpdates,
    ::testing::Values(
        ComponentCase{"BiosWithMe", kEverything, 3, WrapCapsuleFile(BuildRom(Successor()), 0x200, 0x10000), 0,
                      [](const BiosConfig& config) {
                        // Byte 2 of the version is 0x11 from RomLayout's default, so the BIOS part
                        // of the capsule was applied. The capsule file has a 0x200-byte header and
                        // 0x10000 trailing bytes around the ROM.
                        EXPECT_EQ(config.identity.version[2], 0x11);
                        // These equal kEverything's "me" capsuleVersion and capsuleSku, so a
                        // flag-3 capsule also updates the ME.
                        EXPECT_EQ(config.me.version, (VersionWords{16, 1, 30, 2000}));
                        EXPECT_EQ(config.me.sku, 2);
                      }},
        ComponentCase{"LpcEc", kEverything, 5, AmiEcImage(0x8000, 0x21, {1, 0x51, 0x02, 0x20, 0}), 4,
                      [](const BiosConfig& config) {
                        EXPECT_EQ(config.ec.version, (VersionBytes{1, 0x51, 0x02, 0x20, 0}));
                        EXPECT_EQ(config.ec.bus, 3);
                      }},
        ComponentCase{"BaseEc", kEverything, 6, AmiEcImage(0x30800, 0x56, {2, 0x11, 0x06, 0, 0}, 0x100, true), 4,
                      [](const BiosConfig& config) {
                        // A 0x30800-byte image whose byte 4092 is set to 0x02 through baseEcMark.
                        // The marker sits at the default offset 0x100.
                        EXPECT_EQ(config.baseEc.version, (VersionBytes{2, 0x11, 0x06, 0, 0}));
                        EXPECT_EQ(config.baseEc.id, 0x56);
                      }},
        ComponentCase{"EspiEc", json{{"ec", {{"bus", 6}}}}, 7, EspiEcRecord(0x31, {2, 0x01, 0x07, 0, 0x10}), 4,
                      [](const BiosConfig& config) {
                        // This case uses its own profile with the EC on bus 6, not kEverything.
                        EXPECT_EQ(config.ec.id, 0x31);
                        EXPECT_EQ(config.ec.version, (VersionBytes{2, 0x01, 0x07, 0, 0x10}));
                      }},
        ComponentCase{"Batteries", kEverything, 4, BatteryRecords({{1, {9, 9, 9, 9}}, {0, {8, 8, 8, 8}}}), 3,
                      [](const BiosConfig& config) {
                        // The records arrive as target 1 then target 0, yet each battery gets its
                        // own record. This shows records are placed by target, not by their order.
                        EXPECT_EQ(config.batteries[0].version, (VersionWords{8, 8, 8, 8}));
                        EXPECT_EQ(config.batteries[1].version, (VersionWords{9, 9, 9, 9}));
                      }},
        ComponentCase{"UsbPd1", kEverything, 8, UsbPdRecord(5, 0x0A0B0C0D0E0F1011u), 5,
                      [](const BiosConfig& config) {
                        // Kind 5 addresses controller 1; controller 0 keeps 0.
                        EXPECT_EQ(config.usbPd[1].value, 0x0A0B0C0D0E0F1011u);
                        EXPECT_EQ(config.usbPd[0].value, 0u);
                      }}),
    [](const ::testing::TestParamInfo<ComponentCase>& caseInfo) { return std::string(caseInfo.param.name); });

// A header of a single byte is refused, and the error names the state file path, the JSON pointer
// and the expected length of 128.
TEST_F(Restart, DamagedStateFileIsNamed) {
  // The parent folder is created first so that the ofstream can open the file.
  std::filesystem::create_directories(SimulatedBios::StateFile(sandbox_.path()).parent_path());
  std::ofstream(SimulatedBios::StateFile(sandbox_.path())) << R"({"miscTable": {"headerHex": "00"}})";
  std::unique_ptr<SimulatedBios> bios;
  std::string error;
  EXPECT_FALSE(SimulatedBios::FromProfile(json::object(), sandbox_.path(), bios, error));
  EXPECT_EQ(error, SimulatedBios::StateFile(sandbox_.path()).string() + ": /miscTable/headerHex: expected 128 bytes");
}

// A request outlives the program that made it: the next machine of the sandbox still has it, and
// its restart writes the firmware; an interface query withdraws it instead.
TEST_F(Restart, AcceptedRequestWaitsInTheSandboxForTheNextPowerCycle) {
  Make();
  RequestUpdate(2, WrapCapsuleFile(BuildRom(Successor())));
  // The first machine is never restarted. The next run reads the accepted request, with its
  // function and configuration, from the sandbox.
  std::unique_ptr<SimulatedBios> next = NextRun();
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(next->pendingUpdate().has_value());
  EXPECT_EQ(next->pendingUpdate()->function, kMF130A);
  EXPECT_EQ(next->pendingUpdate()->configuration, (std::map<uint32_t, uint32_t>{{0, 1}}));
  ASSERT_TRUE(next->Restart().updated);
  EXPECT_EQ(next->config().identity.version, (VersionBytes{1, 0, 0x11, 0, 0}));
  // A third run finds nothing pending, because the second run's restart consumed the persisted
  // request.
  EXPECT_FALSE(NextRun()->pendingUpdate().has_value());
}

TEST_F(Restart, InterfaceQueryWithdrawsThePendingRequest) {
  Make();
  RequestUpdate(2, WrapCapsuleFile(BuildRom(Successor())));
  // MF1300 with a 26-byte reply clears the pending request both in memory and in the sandbox, so
  // the restart that follows writes nothing.
  ASSERT_EQ(Call(kMF1300, {}, 26)[0], 0);
  EXPECT_FALSE(bios_->pendingUpdate().has_value());
  EXPECT_FALSE(NextRun()->pendingUpdate().has_value());
  EXPECT_FALSE(bios_->Restart().updated);
}

}  // namespace
}  // namespace simulator::bios::testing
