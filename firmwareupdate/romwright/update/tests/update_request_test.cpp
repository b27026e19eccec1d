// The update request: which flag words reach the BIOS for each capsule type on either interface,
// and what the BIOS's answers become.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "updater_harness.h"

namespace romwright::update_test {
namespace {

using enum UpdaterStatus;
using Requests = std::vector<std::pair<uint16_t, uint32_t>>;
using Configurations = std::vector<std::pair<uint32_t, uint32_t>>;

// --- Interface without typed uploads ---

// With the initial options and the masks of I/F 0.3 (0x13F, 0x0F): options 0, 1 and 2 give 0x7
// (option 8's 0x40 is unknown there); migration clears 0x2 and 0x4 (options 10 and 11 are 0).
TEST_F(UpdaterTest, LegacyBiosRequestSendsMigrationThenUpdateFlags) {
  // Minor 3 selects the interface without typed uploads, where MF1303 and then MF1304 carry the
  // flags.
  bios.minor = 3;
  ASSERT_EQ(updater().Upload(BiosGuardImage({})), Done);
  ASSERT_EQ(updater().RequestUpdate(), Done);
  EXPECT_EQ(bios.flagRequests, (Requests{{0x1303, 0xFFFFFFF9}, {0x1304, 0x7}}));
  EXPECT_TRUE(LoggedInOrder({u"  MF1303 MigrationFlags=0xFFFFFFF9: Err=0x0", u"  MF1304 UpdateFlags=0x7: Err=0x0"}));

  // Option 6 (0x100) is known from minor 3 on; option 7 (0x200) is not.
  updater().SetOption(6, 1);
  // Option 11 at 1 keeps 0x4 set in the migration word (0xFFFFFFF9 | 0x4 = 0xFFFFFFFD), option 6
  // adds 0x100 to the update word, and option 7 has no effect.
  updater().SetOption(7, 1);
  updater().SetOption(11, 1);
  // The uploaded capsule stays in place between requests, so clearing the record leaves only this
  // request's flags.
  bios.flagRequests.clear();
  ASSERT_EQ(updater().RequestUpdate(), Done);
  EXPECT_EQ(bios.flagRequests, (Requests{{0x1303, 0xFFFFFFFD}, {0x1304, 0x107}}));
}

// The legacy path maps fewer answers than the typed one: 0x01, 0xE3 and 0xF0 all become CallFailed
// here.
TEST_F(UpdaterTest, LegacyBiosRequestAnswers) {
  bios.minor = 3;
  ASSERT_EQ(updater().Upload(BiosGuardImage({})), Done);
  const std::tuple<uint8_t, UpdaterStatus> cases[] = {{0x00, Done},           {0xE0, BiosNotReady},
                                                      {0xE1, CapsuleRefused}, {0xE2, CapsuleRefused},
                                                      {0xEF, CapsuleRefused}, {0x01, CallFailed},
                                                      {0xE3, CallFailed},     {0xF0, CallFailed}};
  // Each status answers every MF1304 of one request for the same uploaded capsule.
  for (const auto& [status, expected] : cases) {
    bios.statuses[0x1304] = status;
    EXPECT_EQ(updater().RequestUpdate(), expected) << std::hex << int{status};
  }
  EXPECT_TRUE(Logged(u"  MF1304 UpdateFlags=0x7: Err=0xE1"));

  // A refused MF1303 ends the request before MF1304 is sent.
  bios.statuses = {{0x1303, 1}};
  bios.flagRequests.clear();
  EXPECT_EQ(updater().RequestUpdate(), MigrationFlagsFailed);
  EXPECT_EQ(bios.flagRequests, (Requests{{0x1303, 0xFFFFFFF9}}));

  bios.statuses.clear();
  // A failed MF1304 gives CallFailed, while a failed MF1303 still reports MigrationFlagsFailed,
  // logged with Err=0x2.
  FailCallOf(0x1304);
  EXPECT_EQ(updater().RequestUpdate(), CallFailed);
  FailCallOf(0x1303);
  EXPECT_EQ(updater().RequestUpdate(), MigrationFlagsFailed);
  EXPECT_TRUE(Logged(u"  MF1303 MigrationFlags=0xFFFFFFF9: Err=0x2"));
}

TEST_F(UpdaterTest, LegacyEcRequestSendsOneFlagWhenOption2IsOff) {
  // LPC EC below 0.5 takes the legacy MF1306 path; with the default options the flag word is 0x0,
  // and with option 2 off it is 0x1.
  bios.minor = 4;
  ASSERT_EQ(updater().Upload(LpcEcImage()), Done);
  ASSERT_EQ(updater().RequestUpdate(), Done);
  updater().SetOption(2, 0);
  ASSERT_EQ(updater().RequestUpdate(), Done);
  EXPECT_EQ(bios.flagRequests, (Requests{{0x1306, 0x0}, {0x1306, 0x1}}));
  EXPECT_TRUE(LoggedInOrder({u"  MF1306 UpdateFlags=0x0: Err=0x0", u"  MF1306 UpdateFlags=0x1: Err=0x0"}));

  // For MF1306, status 1 means BiosError, and 0xE1 is not treated as a refusal.
  const std::tuple<uint8_t, UpdaterStatus> cases[] = {{1, BiosError}, {2, CallFailed}, {0xE1, CallFailed}};
  for (const auto& [status, expected] : cases) {
    bios.statuses[0x1306] = status;
    EXPECT_EQ(updater().RequestUpdate(), expected) << int{status};
  }
  bios.statuses.clear();
  FailCallOf(0x1306);
  EXPECT_EQ(updater().RequestUpdate(), CallFailed);
}

// With no upload the request succeeds without a single BIOS call.
TEST_F(UpdaterTest, NothingUploadedNothingRequested) {
  EXPECT_EQ(updater().RequestUpdate(), Done);
  EXPECT_TRUE(bios.calls.empty());
}

// --- Interface with typed uploads ---

struct RequestCase {
  const char* name;
  uint16_t minor;
  // Adjusts the firmware identity before the upload, for example to mark base EC or USB PD
  // support.
  std::function<void(FirmwareIdentity&)> machine;
  std::function<Bytes()> image;
  std::vector<std::pair<uint32_t, uint32_t>> options;  // set after the upload
  // Expected MF1309 set-configuration (type, value) pairs, in the order sent.
  Configurations expected;
};

// Makes gtest print the case name instead of dumping the struct's bytes.
void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }

class UpdaterRequestTest : public ::testing::TestWithParam<RequestCase>, protected UpdaterHarness {};

TEST_P(UpdaterRequestTest, SendsTheCategoryFlagsThenRequests) {
  const RequestCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Boot());
  bios.minor = c.minor;
  // Category masks the fake answers to MF1309 get queries; categories absent here answer 0.
  bios.supported = {{0, 0x3FF}, {1, 0xFFF}, {3, 0x7}, {4, 0xFFF}, {5, 0x7}};
  c.machine(updater().identity());
  ASSERT_EQ(updater().Upload(c.image()), Done);
  for (const auto& [option, value] : c.options) updater().SetOption(option, value);
  ASSERT_EQ(updater().RequestUpdate(), Done);
  EXPECT_EQ(bios.configurations, c.expected);
  EXPECT_EQ(bios.CountOf(0x130A), 1u);
  EXPECT_EQ(bios.calls.back(), 0x130A);
  // The typed path sends only MF1309 configurations and one final MF130A, never the legacy flag
  // functions.
  EXPECT_TRUE(bios.flagRequests.empty());
}

void Nothing(FirmwareIdentity&) {}

// BIOS capsules set category 1 before category 0; options turn 0x47 into 0x347 and 0xFFFFFFF9 into
// 0xFFFFF3FB. Battery goes from 0x2 to 0x5 with options 23 and 21. The EC types share category 4
// and differ in 0x400 and 0x800, and USB PD controller 1 sends 0x2 while controller 0 with option
// 37 sends 0x4.
INSTANTIATE_TEST_SUITE_P(
    Types, UpdaterRequestTest,
    ::testing::Values(
        RequestCase{"Bios", 6, Nothing, [] { return BiosGuardImage({}); }, {}, {{1, 0xFFFFFFF9}, {0, 0x47}}},
        RequestCase{"BiosWithOptions", 6, Nothing, [] { return BiosGuardImage({}); },
                    {{7, 1}, {19, 0}, {20, 0}, {10, 1}},
                    {{1, 0xFFFFF3FB}, {0, 0x347}}},
        RequestCase{"BiosWithMe", 6, Nothing, [] { return BiosCapsuleImage({}, 0x1000); }, {},
                    {{1, 0xFFFFFFF9}, {0, 0x47}}},
        RequestCase{"Battery", 6, Nothing, [] { return BatteryImage({0}); }, {}, {{3, 0x2}}},
        RequestCase{"BatteryBothBits", 6, Nothing, [] { return BatteryImage({0}); }, {{23, 1}, {21, 1}}, {{3, 0x5}}},
        RequestCase{"LpcEc", 5, Nothing, LpcEcImage, {}, {{4, 0x10A}}},
        RequestCase{"BaseEc", 6, [](FirmwareIdentity& identity) { identity.baseEcSupported = 1; }, BaseEcImage, {},
                    {{4, 0x50A}}},
        RequestCase{"EspiEc", 6, Nothing, EspiEcImage, {{34, 1}, {33, 1}}, {{4, 0x90A}}},
        RequestCase{"UsbPd0", 6, [](FirmwareIdentity& identity) { identity.usbPd0Supported = 1; },
                    [] { return UsbPdImage(0); }, {{37, 1}}, {{5, 0x4}}},
        RequestCase{"UsbPd1", 6, [](FirmwareIdentity& identity) { identity.usbPd1Supported = 1; },
                    [] { return UsbPdImage(1); }, {}, {{5, 0x2}}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Unlike the legacy path, MF130A maps 0xE4, 0xF0 and 0x01 to their own results; 0x20 falls through
// to CallFailed.
TEST_F(UpdaterTest, SupportedRequestLogsAndMapsTheAnswers) {
  bios.supported = {{0, 0x3FF}, {1, 0xFFF}};
  ASSERT_EQ(updater().Upload(BiosGuardImage({})), Done);
  ASSERT_EQ(updater().RequestUpdate(), Done);
  EXPECT_TRUE(LoggedInOrder({u"  MF1309 Set Update Config Type=1 Value=0xFFFFFFF9: Err=0x0",
                             u"  MF1309 Set Update Config Type=0 Value=0x47: Err=0x0", u"  MF130A: Err=0x0"}));

  const std::tuple<uint8_t, UpdaterStatus> cases[] = {
      {0xE1, CapsuleRefused}, {0xE0, BiosNotReady}, {0xE4, UnsupportedCapsule}, {0xF0, BiosCodeF0}, {0x01, BiosError},
      {0x20, CallFailed}};
  for (const auto& [status, expected] : cases) {
    bios.statuses[0x130A] = status;
    EXPECT_EQ(updater().RequestUpdate(), expected) << std::hex << int{status};
  }
  bios.statuses.clear();
  FailCallOf(0x130A);
  EXPECT_EQ(updater().RequestUpdate(), CallFailed);
  EXPECT_TRUE(Logged(u"  MF130A: Err=0x2"));
}

TEST_F(UpdaterTest, RefusedConfigurationStopsTheRequest) {
  bios.supported = {{0, 0x3FF}, {1, 0xFFF}};
  ASSERT_EQ(updater().Upload(BiosCapsuleImage({}, 0x1000)), Done);
  // 0xE3 on a BIOS-with-ME capsule means BiosWithMeNotAllowed.
  bios.statuses[0x130A] = 0xE3;
  EXPECT_EQ(updater().RequestUpdate(), BiosWithMeNotAllowed);

  bios.statuses.clear();
  bios.configurations.clear();
  bios.refusedConfigs = {1};
  // The count is taken beforehand so a later check can show that no MF130A followed the refusal.
  const size_t requests = bios.CountOf(0x130A);
  EXPECT_EQ(updater().RequestUpdate(), CallFailed);
  // The refusal of type 1 stops the request before category 0 is ever set.
  EXPECT_EQ(bios.configurations, (Configurations{{1, 0xFFFFFFF9}}));
  EXPECT_EQ(bios.CountOf(0x130A), requests);
  EXPECT_TRUE(Logged(u"  MF1309 Set Update Config Type=1 Value=0xFFFFFFF9: Err=0x1"));
}

}  // namespace
}  // namespace romwright::update_test
