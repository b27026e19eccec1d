// Every capsule type uploaded and requested through the simulated BIOS behind the simulated
// driver, over both driver kinds and both interface generations; the capsules come from the image
// builder, the flag words are checked where the BIOS received them.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "core_test_support.h"
#include "fwimage/builder/image_builder.h"
#include "misccommon/misc_common.h"
#include "platform/host/host_cng.h"
#include "platform/host/host_devices.h"
#include "romwright/identity/read_firmware_identity.h"
#include "romwright/update/secure_updater.h"
#include "scoped_folder.h"
#include "simulator/bios/simulated_bios.h"
#include "simulator/driver/simulated_driver.h"

namespace romwright::update_test {
namespace {

using nlohmann::json;
using enum UpdaterStatus;
namespace bios = simulator::bios;

// Descriptions handed to fwimage::BuildImage in each test; the versions written here are what
// ImageVersion must read back after the upload, for example "V1.00L11" from the misc table of both
// BIOS capsules.
constexpr const char* kBiosCapsule = R"({"kind": "bios", "capsule": {"header_length": "0x200"},
  "rom": {"size": "0x10000", "misc_table": {"bios_id": "KVLU14A1", "version": "V1.00L11", "serial": "KVLSN00042",
    "model": "KV1401", "entries": [{"id": 20, "revision": 4, "sver": 1, "interface": "1.0", "updatable": true},
                                   {"id": 31, "value": 1}]},
    "end_volume": {"size": "0x1000"}}})";
// Differs from kBiosCapsule by a 0x1000-byte ME region in the capsule and a ROM 0x1000 smaller
// (0xF000 against 0x10000); the expected rows treat it as a BiosWithMe capsule.
constexpr const char* kBiosWithMeCapsule = R"({"kind": "bios",
  "capsule": {"header_length": "0x200", "me": {"pattern": "random", "size": "0x1000"}},
  "rom": {"size": "0xF000", "misc_table": {"bios_id": "KVLU14A1", "version": "V1.00L11", "serial": "KVLSN00042",
    "model": "KV1401", "entries": [{"id": 20, "revision": 4, "sver": 1, "interface": "1.0", "updatable": true}]},
    "end_volume": {"size": "0x1000"}}})";
constexpr const char* kLpcEc = R"({"kind": "lpc_ec", "size": "0x8000", "ec_id": "0x21", "version": "V1.51L18"})";
constexpr const char* kBaseEc = R"({"kind": "base_ec", "ec_id": "0x05", "version": "V2.03L04"})";
constexpr const char* kEspiEc = R"({"kind": "espi_ec", "ec_id": "0x31", "version": "V1.0AL02"})";
constexpr const char* kBattery = R"({"kind": "battery", "records": [{"target": 0, "version": "0001.0002.0003.0005"}]})";
// Both USB-PD capsules carry the same value and differ only in controller, so both rows expect the
// same shown version, "00.03.000000.01".
constexpr const char* kUsbPd0 = R"({"kind": "usbpd", "controller": 0, "value": "0x0000000100020003"})";
constexpr const char* kUsbPd1 = R"({"kind": "usbpd", "controller": 1, "value": "0x0000000100020003"})";

// The machine's firmware each capsule needs beside the defaults (an LPC EC, ME, battery 0).
const json kNothing = json::object();
// Merged into the "bios" member of the machine profile beside updateInterface; kNothing adds
// nothing and leaves the defaults.
const json kBaseEcPresent = {{"baseEc", {{"present", true}, {"version", {2, 3, 3, 0, 0}}, {"id", 5}}}};
const json kEspiEcBus = {{"ec", {{"bus", 6}, {"id", "0x31"}}}};
// One entry per controller, in order: controller 0 present with its own value, controller 1
// absent.
const json kUsbPd0Present = {{"usbPd", {{{"present", true}, {"value", "0x0000000100020002"}}, {{"present", false}}}}};
// Controller 1 answers only behind an EC of id 0x99 or later.
const json kUsbPd1Present = {
    {"ec", {{"id", "0x99"}}},
    {"usbPd", {{{"present", false}}, {{"present", true}, {"value", "0x0000000100020002"}, {"ready", true}}}}};

// What reached the BIOS for the request: function, configuration type (MF1309) and value.
using Request = std::tuple<uint16_t, uint32_t, uint32_t>;

// One table row: name labels the test, minor becomes the BIOS's updateInterface minor, uploaded is
// the status Upload must return, and the remaining fields are checked only when that status is
// Done.
struct Case {
  const char* name;
  uint16_t minor;
  const char* description;
  json machine;
  UpdaterStatus uploaded;
  // Flag under which the BIOS stored the capsule, and also the flag of the pending update it
  // reports.
  uint16_t uploadFlag;
  std::vector<Request> requests;          // MF130A not listed: the supported path ends with it
  uint32_t updateFlags;
  // std::nullopt in every row except the two BIOS capsule rows and LegacyBios, all of which expect
  // kMigration.
  std::optional<uint32_t> migrationFlags;
  std::u16string imageVersion;            // the image version the BIOS reported, as shown
};

// GoogleTest prints parameters through PrintTo, so failures name the row instead of dumping its
// fields.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Chooses where the shown version comes from by the detected capsule type: both BIOS types read
// the identity's BIOS text, battery and USB-PD read the first battery record or the controller's
// own slot, and every other type, the EC kinds among them, falls through to imageEc.
std::u16string ImageVersion(const CSecureUpdater& updater) {
  switch (updater.capsuleType()) {
    case CapsuleType::Bios:
    case CapsuleType::BiosWithMe:
      return updater.identity().ImageBiosVersionText();
    case CapsuleType::Battery:
      return FormatBatteryVersion(updater.identity().imageBattery[0]);
    case CapsuleType::UsbPd0:
      return FormatUsbPdVersion(updater.identity().imageUsbPd[0]);
    case CapsuleType::UsbPd1:
      return FormatUsbPdVersion(updater.identity().imageUsbPd[1]);
    default:
      return FormatEcVersion(updater.imageEc());
  }
}

// Initial options; supported masks of the simulated BIOS (0 0x37F, 1 0xFFF, 3 0x7, 4 0xF7F, 5 0x7).
constexpr uint32_t kMigration = 0xFFFFFFF9;
// Sixteen rows, each run under both driver kinds; a row whose upload is refused has empty
// requests, zero flags and an empty version, because the test returns before reaching them.
const Case kCases[] = {
    // Interfaces that take the type with its own flag.
    {"Bios", 7, kBiosCapsule, kNothing, Done, 2, {{0x1309, 1, kMigration}, {0x1309, 0, 0x47}}, 0x47, kMigration,
     u"V1.00L11"},
    {"BiosWithMe", 7, kBiosWithMeCapsule, kNothing, Done, 3, {{0x1309, 1, kMigration}, {0x1309, 0, 0x47}}, 0x47,
     kMigration, u"V1.00L11"},
    {"LpcEc", 7, kLpcEc, kNothing, Done, 5, {{0x1309, 4, 0x10A}}, 0x10A, std::nullopt, u"V1.51L18"},
    {"Battery", 7, kBattery, kNothing, Done, 4, {{0x1309, 3, 0x2}}, 0x2, std::nullopt, u"0001.0002.0003.0005"},
    {"BaseEc", 7, kBaseEc, kBaseEcPresent, Done, 6, {{0x1309, 4, 0x50A}}, 0x50A, std::nullopt, u"V2.03L04"},
    {"EspiEc", 7, kEspiEc, kEspiEcBus, Done, 7, {{0x1309, 4, 0x10A}}, 0x10A, std::nullopt, u"V1.0AL02"},
    {"UsbPd0", 7, kUsbPd0, kUsbPd0Present, Done, 8, {{0x1309, 5, 0x2}}, 0x2, std::nullopt, u"00.03.000000.01"},
    {"UsbPd1", 7, kUsbPd1, kUsbPd1Present, Done, 8, {{0x1309, 5, 0x2}}, 0x2, std::nullopt, u"00.03.000000.01"},
    // Interfaces just below the type's generation: the BIOS and the LPC EC go the legacy way
    // (fixed masks of minor 3: 0x13F; option 2 on, so the EC's one flag is off); the others
    // cannot be uploaded.
    {"LegacyBios", 3, kBiosCapsule, kNothing, Done, 0, {{0x1303, 0, kMigration}, {0x1304, 0, 0x7}}, 0x7, kMigration,
     u"V1.00L11"},
    {"LegacyBiosWithMe", 3, kBiosWithMeCapsule, kNothing, BiosWithMeNotAllowed, 0, {}, 0, std::nullopt, u""},
    {"LegacyLpcEc", 4, kLpcEc, kNothing, Done, 1, {{0x1306, 0, 0x0}}, 0x0, std::nullopt, u"V1.51L18"},
    {"LegacyBattery", 4, kBattery, kNothing, BatteryNotAllowed, 0, {}, 0, std::nullopt, u""},
    {"LegacyBaseEc", 4, kBaseEc, kBaseEcPresent, BaseEcNotAllowed, 0, {}, 0, std::nullopt, u""},
    {"LegacyEspiEc", 5, kEspiEc, kEspiEcBus, EspiEcNotAllowed, 0, {}, 0, std::nullopt, u""},
    {"LegacyUsbPd0", 5, kUsbPd0, kUsbPd0Present, UsbPdNotAllowed, 0, {}, 0, std::nullopt, u""},
    {"LegacyUsbPd1", 5, kUsbPd1, kUsbPd1Present, UsbPdNotAllowed, 0, {}, 0, std::nullopt, u""},
};

// Builds its own stack rather than using UpdaterHarness: a SimulatedBios made from the same
// machine profile takes the fake BIOS's place, so uploads and requests land in a BIOS that records
// them along with a pending update.
class UpdateThroughSimulatedBios : public ::testing::TestWithParam<std::tuple<int, Case>> {
 protected:
  void SetUp() override {
    const auto& [kind, c] = GetParam();
    // The row's machine is copied so the shared table stays untouched, then the interface minor is
    // added under updateInterface; one profile holding the driver kind and this bios member feeds
    // both FromProfile calls.
    json biosMember = c.machine;
    biosMember["updateInterface"] = {{"minor", c.minor}};
    const json machine = {{"driver", {{"kind", kind}}}, {"bios", biosMember}};
    std::string error;
    ASSERT_TRUE(simulator::driver::SimulatedDriver::FromProfile(machine, driver_, error)) << error;
    ASSERT_TRUE(bios::SimulatedBios::FromProfile(machine, sandbox_.path(), bios_, error)) << error;
    // The BIOS is attached to the driver before the host devices and the channel are built on top
    // of it.
    bios_->Attach(*driver_);
    devices_ = std::make_unique<platform::host::HostDevices>(*driver_);
    channel_ = std::make_unique<MiscCommon::CMiscCommon>(*devices_, cng_, core_.system, random_);
    ASSERT_EQ(channel_->Open(), MiscCommon::MISC_SUCCESS) << base::ToUtf8(channel_->LastMessage());
    updater_ = std::make_unique<CSecureUpdater>(*channel_, core_.log);
    // Fills the updater's identity from the simulated machine before any upload, so the type
    // checks inside Upload see what the row's machine profile declared, such as a base EC or a
    // USB-PD controller.
    ReadFirmwareIdentity(*channel_, core_.log, updater_->identity());
  }

  std::vector<Request> ReceivedRequests() const {
    std::vector<Request> received;
    for (const bios::RecordedRequest& request : bios_->requests()) {
      // Keeps the recorded requests in order but drops MF130A, matching how Case::requests is
      // written.
      if (request.function != bios::kMF130A) received.emplace_back(request.function, request.type, request.value);
    }
    return received;
  }

  simulator::machine::testing::ScopedFolder sandbox_;
  testing_support::CoreFakes core_;
  std::unique_ptr<simulator::driver::SimulatedDriver> driver_;
  std::unique_ptr<bios::SimulatedBios> bios_;
  std::unique_ptr<platform::host::HostDevices> devices_;
  platform::host::HostCng cng_;
  MiscCommon::HdrandState random_;
  std::unique_ptr<MiscCommon::CMiscCommon> channel_;
  std::unique_ptr<CSecureUpdater> updater_;
};

TEST_P(UpdateThroughSimulatedBios, UploadsChecksAndRequests) {
  const Case& c = std::get<1>(GetParam());
  const fwimage::BuildOutcome built = fwimage::BuildImage(c.description);
  ASSERT_TRUE(built.ok()) << built.error;

  ASSERT_EQ(updater_->Upload(built.image), c.uploaded);
  // On a refusal, no flag from 0 to 8, which covers every uploadFlag in kCases, may have received
  // any bytes.
  if (c.uploaded != Done) {
    for (uint16_t flag = 0; flag <= 8; ++flag) EXPECT_TRUE(bios_->uploaded(flag).empty()) << flag;
    return;
  }
  // On success the BIOS holds exactly the built bytes under the row's flag, and the version the
  // updater shows matches the description.
  EXPECT_EQ(bios_->uploaded(c.uploadFlag), built.image);
  EXPECT_EQ(ImageVersion(*updater_), c.imageVersion);
  EXPECT_TRUE(updater_->checkResults().empty());

  ASSERT_EQ(updater_->RequestUpdate(), Done);
  // Compared as whole tuples, so function, configuration type and value must all match in order;
  // the Bios row, for example, needs type 1 with kMigration, then type 0 with 0x47.
  EXPECT_EQ(ReceivedRequests(), c.requests);
  // MF130A was hidden by ReceivedRequests, so on an interface that takes the capsule type it is
  // checked here as the last recorded request.
  if (updater_->interfaceSupportsCapsule()) {
    ASSERT_FALSE(bios_->requests().empty());
    EXPECT_EQ(bios_->requests().back().function, bios::kMF130A);
  }
  // The pending update holds the flags the BIOS received; migrationFlags is compared as an
  // optional, so a value where the row expects none also fails.
  const std::optional<bios::PendingUpdate> pending = bios_->pendingUpdate();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->uploadFlag, c.uploadFlag);
  EXPECT_EQ(pending->updateFlags, c.updateFlags);
  EXPECT_EQ(pending->migrationFlags, c.migrationFlags);

  // The restart writes what was asked for; a second upload of the same capsule still goes through.
  EXPECT_TRUE(bios_->Restart().updated);
  EXPECT_EQ(updater_->Upload(built.image), Done);
}

// Crosses driver kinds 1 and 2 with every row and names each test after its row and kind, for
// example LegacyBiosKind2.
INSTANTIATE_TEST_SUITE_P(AllTypes, UpdateThroughSimulatedBios,
                         ::testing::Combine(::testing::Values(1, 2), ::testing::ValuesIn(kCases)),
                         [](const auto& caseInfo) {
                           return std::string(std::get<1>(caseInfo.param).name) + "Kind" +
                                  std::to_string(std::get<0>(caseInfo.param));
                         });

}  // namespace
}  // namespace romwright::update_test
