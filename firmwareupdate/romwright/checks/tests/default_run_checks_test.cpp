// The default run: the embedded image uploaded to the default machine passes every check here
// with the built-in settings, and these are the lines it logs for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine_harness.h"
#include "new_bios_image.h"
#include "romwright/checks/bios_reported_results.h"
#include "romwright/checks/hard_disk_lock.h"
#include "romwright/checks/nvram_compatibility.h"
#include "romwright/checks/password_encoding.h"
#include "romwright/checks/siev2_preservation.h"
#include "romwright/identity/read_firmware_identity.h"
#include "romwright/update/secure_updater.h"

namespace romwright {
namespace {

using Lines = std::vector<std::u16string>;

constexpr const char* kBuiltInSettings = "RequiresACAndBattery=4\r\n";

class DefaultRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new std::vector<uint8_t>(BuildEmbeddedImage()); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }

  // The lines logged from `first` on.
  static Lines From(const Lines& lines, size_t first) {
    return Lines(lines.begin() + static_cast<ptrdiff_t>(first), lines.end());
  }

  static std::vector<uint8_t>* image_;
};

std::vector<uint8_t>* DefaultRun::image_ = nullptr;

TEST_F(DefaultRun, PassesTheChecksInRunOrder) {
  MachineHarness h(kBuiltInSettings);
  ASSERT_NO_FATAL_FAILURE(h.Boot());
  CSecureUpdater updater(*h.channel, h.log());
  ASSERT_EQ(ReadFirmwareIdentity(*h.channel, h.log(), updater.identity()), 0u);
  ASSERT_EQ(updater.Upload(*image_), UpdaterStatus::Done);
  h.settings().ApplyUpdateOptions(updater, false);
  const size_t before = h.Lines().size();

  const bool keepSiev2 =
      DecideSiev2Preservation(updater.identity(), updater, updater.imageSupportsSiev2(), h.settings(), h.log());
  EXPECT_FALSE(keepSiev2);
  EXPECT_EQ(FormatBiosVersion(UpdatedBiosVersion(updater.identity(), keepSiev2)), u"V1.00L11");
  EXPECT_EQ(CheckPasswordEncoding(*image_, *h.channel, h.settings(), h.log()), 0u);
  EXPECT_EQ(CheckNvramCompatibility(*image_, *h.channel, h.settings(), h.log()), 0u);
  EXPECT_EQ(CheckBiosReportedResults(updater.checkResults(), h.settings(), h.log()), 0u);
  EXPECT_EQ(CheckHardDiskLock(*h.channel, updater, h.settings(), h.log()), 0u);

  EXPECT_EQ(From(h.Lines(), before),
            (Lines{u"SIEv2 Data will not be preserved because current BIOS version is less than M90.",
                   u"Password Encoding current = SHA1, new = SHA1",
                   // The default machine's driver (1.0.8.0) is too old to read misc table entries.
                   u"NVRAM hash is not supported in current BIOS.",
                   u"Size of Setup and AMITSESetup : current = 1024, 86",
                   u"                              : new     = 1024, 86",
                   u"NVRAM Compatibility is verified by variable size.",
                   u"Hard Disk Lock check is skipped because SVP will be preserved."}));
}

// A driver that reads misc table entries finds the embedded image's NVRAM hash on the default machine.
TEST_F(DefaultRun, HashesAgreeWhereTheDriverReadsThem) {
  MachineHarness h(kBuiltInSettings);
  ASSERT_NO_FATAL_FAILURE(h.Boot({{"driver", {{"DriverVersion", "1.0.800.0"}}}}));
  EXPECT_EQ(CheckNvramCompatibility(*image_, *h.channel, h.settings(), h.log()), 0u);
  EXPECT_EQ(h.Lines(), (Lines{u"Current NVRAM Hash = a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf",
                              u"    New NVRAM Hash = a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf",
                              u"NVRAM Compatibility is verified by NVRAM Hash."}));
}

// With nothing kept, the default machine's hard disk is not locked.
TEST_F(DefaultRun, HardDiskIsNotLocked) {
  MachineHarness h("PreserveNVRAM=0\r\n");
  ASSERT_NO_FATAL_FAILURE(h.Boot());
  EXPECT_EQ(CheckHardDiskLock(*h.channel, CSecureUpdateSettings(), h.settings(), h.log()), 0u);
  EXPECT_EQ(h.Lines(), Lines{u"Hard Disk Lock is Disabled."});
}

}  // namespace
}  // namespace romwright
