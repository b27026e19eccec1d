// The SIEv2 decision over update options derived from the settings as the run derives them, and
// the updated version it leads to.
#include "romwright/checks/siev2_preservation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "policy_harness.h"

namespace romwright {
namespace {

// All twelve low bits of the BIOS's second supported mask set.
constexpr uint32_t kAllMigrationOptions = 0xFFF;
constexpr uint32_t kWithoutSiev2Always = 0xBFF;  // option 19 is bit 0x400
// Clears 0x800 as well as option 19's bit; like kWithoutSiev2Always, it gets the current-BIOS
// refusal.
constexpr uint32_t kWithoutSiev2Options = 0x3FF;

constexpr const char16_t* kPreserved = u"SIEv2 Data will be preserved.";
// M numbers are hexadecimal bytes; in the cases, 0x90, 0x95 and 0x99 pass this step, while 0x89,
// 0xA0 and 0x00 get this line.
constexpr const char16_t* kBelowM90 =
    u"SIEv2 Data will not be preserved because current BIOS version is less than M90.";

// One decision: settings lines, the BIOS's migration mask, whether the image supports SIEv2, the
// current M number, the expected result and the single line it logs.
struct Case {
  const char* name;
  const char* settings;
  uint32_t migrationMask;  // what the BIOS supports of the migration options
  bool imageSupportsSiev2;
  uint8_t currentMNumber;
  bool preserved;
  std::u16string line;
};

// Current BIOS V1.00L10 with the given M number and build 0x1234, and image V1.00L11A at M00 build
// 0. The fields run major, minor, level, suffix (0 for none), M number, build, as the formatted
// versions below show.
FirmwareIdentity Identity(uint8_t currentMNumber) {
  FirmwareIdentity identity;
  identity.currentBios = {1, 0x00, 0x10, 0, currentMNumber, 0x1234};
  identity.imageBios = {1, 0x00, 0x11, 'A', 0x00, 0};
  return identity;
}

// Each case meets the conditions checked before the one it names, so the list pins the order in
// which the check refuses; "policy always" shows PreserveSIEv2Data=1 passing over both the NVRAM
// step and the M90 step.
TEST(Siev2Preservation, DecidesInItsOrder) {
  const Case cases[] = {
      {"BIOS without the options", "", kWithoutSiev2Options, true, 0x90, false,
       u"SIEv2 Data will not be preserved since current BIOS does not support SIEv2."},
      {"BIOS with one option only", "", kWithoutSiev2Always, true, 0x90, false,
       u"SIEv2 Data will not be preserved since current BIOS does not support SIEv2."},
      {"image without support", "", kAllMigrationOptions, false, 0x90, false,
       u"SIEv2 Data will not be preserved since updated BIOS does not support SIEv2."},
      {"misc data not kept", "PreserveMiscData=0\r\n", kAllMigrationOptions, true, 0x90, false,
       u"SIEv2 Data will not be preserved because Misc Data is not preserved."},
      {"policy never", "PreserveSIEv2Data=0\r\n", kAllMigrationOptions, true, 0x90, false,
       u"SIEv2 Data will not be preserved because of the policy setting."},
      {"policy unknown", "PreserveSIEv2Data=3\r\n", kAllMigrationOptions, true, 0x90, false,
       u"SIEv2 Data will not be preserved because of the policy setting."},
      {"policy always, even from M00", "PreserveSIEv2Data=1\r\nPreserveNVRAM=0\r\n", kAllMigrationOptions, true, 0x00,
       true, kPreserved},
      {"neither NVRAM nor setup kept", "PreserveNVRAM=0\r\n", kAllMigrationOptions, true, 0x90, false,
       u"SIEv2 Data will not be preserved because NVRAM or Setup is not preserved."},
      {"setup kept", "PreserveNVRAM=0\r\nPreserveSetup=1\r\n", kAllMigrationOptions, true, 0x95, true, kPreserved},
      {"M90", "", kAllMigrationOptions, true, 0x90, true, kPreserved},
      {"M99", "", kAllMigrationOptions, true, 0x99, true, kPreserved},
      {"M89", "", kAllMigrationOptions, true, 0x89, false, kBelowM90},
      {"MA0", "", kAllMigrationOptions, true, 0xA0, false, kBelowM90},
      {"M00, the default machine", "", kAllMigrationOptions, true, 0x00, false, kBelowM90},
  };
  for (const Case& c : cases) {
    // A fresh harness per case keeps settings and log lines from carrying over between rows.
    PolicyHarness h(c.settings);
    CSecureUpdateSettings options;
    options.SetCapsule(CapsuleType::Bios, true);
    // The BIOS capsule with a fixed first mask and the case's migration mask; ApplyUpdateOptions
    // then derives the options from the settings, as a run does, before the decision reads them.
    options.SetSupportedMask(0, 0x37F);
    options.SetSupportedMask(1, c.migrationMask);
    h.settings.ApplyUpdateOptions(options, false);
    EXPECT_EQ(DecideSiev2Preservation(Identity(c.currentMNumber), options, c.imageSupportsSiev2, h.settings,
                                      h.fakes.log),
              c.preserved)
        << c.name;
    // Exactly one line per decision, whatever the result.
    EXPECT_EQ(h.Lines(), std::vector<std::u16string>{c.line}) << c.name;
  }
}

// The update options were derived before the NVRAM check may rewrite the settings file; they,
// not the file, say what the BIOS is asked to keep.
TEST(Siev2Preservation, ReadsWhatIsKeptFromTheDerivedOptions) {
  PolicyHarness h("");
  CSecureUpdateSettings options;
  options.SetCapsule(CapsuleType::Bios, true);
  options.SetSupportedMask(1, kAllMigrationOptions);
  h.settings.ApplyUpdateOptions(options, false);
  // Rewrites the file after the options were derived; the decision still keeps the data because
  // the options say NVRAM is kept.
  ASSERT_TRUE(h.settings.SetInt(PolicyKey::PreserveNVRAM, 0));
  EXPECT_TRUE(DecideSiev2Preservation(Identity(0x90), options, true, h.settings, h.fakes.log));
}

TEST(Siev2Preservation, UpdatedVersionTakesTheMNumberAndBuildOfTheKeptData) {
  const FirmwareIdentity identity = Identity(0x90);
  // With the data kept, the image's version takes the current BIOS's M number and build: M90-1234.
  EXPECT_EQ(FormatBiosVersion(UpdatedBiosVersion(identity, true)), u"V1.00L11A M90-1234");
  EXPECT_EQ(FormatBiosVersion(UpdatedBiosVersion(identity, false)), u"V1.00L11A");  // M00 is not shown
  FirmwareIdentity m89 = Identity(0x89);
  m89.imageBios.mNumber = 0x10;
  m89.imageBios.build = 0x0007;
  // Without it, the image's own M number and build show, here M10-0007; only M00 is left out.
  EXPECT_EQ(FormatBiosVersion(UpdatedBiosVersion(m89, false)), u"V1.00L11A M10-0007");
}

}  // namespace
}  // namespace romwright
