// The NVRAM compatibility check against the simulated machine's BIOS (its entry 30 and variable
// store) and new images from the image builder: (settings, machine, image) -> code, log lines.
#include "romwright/checks/nvram_compatibility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine_harness.h"
#include "new_bios_image.h"
#include "romwright/checks/hard_disk_lock.h"
#include "romwright/core/error_codes.h"

namespace romwright {
namespace {

using nlohmann::json;
using Lines = std::vector<std::u16string>;

// The machine's hash as the check logs it: the digits of kDefaultNvramHash in lower case, so a
// default machine and a default NewBios log this line and kNewHash.
constexpr const char16_t* kCurrentHash =
    u"Current NVRAM Hash = a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf";
// The spaces before "New" line its "=" up under the one in kCurrentHash; the digits are again
// kDefaultNvramHash's in lower case.
constexpr const char16_t* kNewHash =
    u"    New NVRAM Hash = a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf";
// What the check logs for an image built with kOtherHash, in lower case.
constexpr const char16_t* kOtherNewHash =
    u"    New NVRAM Hash = 00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
// A hash different from kDefaultNvramHash, written in upper case like it, so the hash comparison
// fails.
constexpr const char* kOtherHash = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
// The default machine reports 1024 and 86, the same as the NewBios defaults, so a default machine
// and default sizes pass the size comparison.
constexpr const char16_t* kCurrentSizes = u"Size of Setup and AMITSESetup : current = 1024, 86";
constexpr const char16_t* kNewSizes = u"                              : new     = 1024, 86";
// Logged after both size lines when they agree; the check then returns 0.
constexpr const char16_t* kSizeOk = u"NVRAM Compatibility is verified by variable size.";
// Each case that cannot read a size from the current BIOS ends with this line and returns 0.
constexpr const char16_t* kNoGetVariable = u"GetVariable function is not available, assumes OK.";

// Misc table entries are read from driver version 1.0.800 on; the default machine's is 1.0.8.0.
json WithEntryReadingDriver(json profile) {
  if (!profile["driver"].contains("DriverVersion")) profile["driver"]["DriverVersion"] = "1.0.800.0";
  return profile;
}
const json kDefaultDriver = {{"driver", {{"DriverVersion", "1.0.8.0"}}}};
// A driver of kind 2; its case expects the same hash comparison and lines as the default driver.
const json kCapsuleDriver = {{"driver", {{"kind", 2}}}};
// Sets entry 30 to null, which leaves the machine's misc table without it, so the check falls back
// to comparing sizes.
const json kNoCurrentHash = {{"driver", {{"miscTable", {{"entries", {{"30", nullptr}}}}}}}};
// Entry 30 with a flag bit that marks the record unusable.
const json kCurrentHashFlagged = {
    {"driver",
     {{"miscTable",
       {{"entries",
         {{"30", "28 00 00 00 00 01 00 E7 A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF B0 B1 B2 B3 B4 B5 B6 B7 B8 "
                 "B9 BA BB BC BD BE BF"}}}}}}}};
// Replaces the BIOS variables by Setup alone, so Setup's size is found but the AMITSESetup lookup
// fails and the check stops comparing sizes.
const json kOnlySetup = {
    {"bios",
     {{"variables", {{{"name", "Setup"}, {"guid", "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"}, {"size", 1024}}}}}}};
// Function 0x011A answers with status 0; the check logs that Setup's size can't be retrieved, with
// code 0, and assumes OK.
const json kSetupAnswersZero = {{"bios", {{"statuses", {{"0x011A", 0}}}}}};
// Injects error 31 into the misc call of function 0x011A; the expected line shows code 2, not 31,
// with 0x0 as the second value.
const json kGetVariableFails = {{"driver", {{"faults", {{"misc", {{{"function", "0x011A"}, {"error", 31}}}}}}}}};

// Takes the facts by value so callers can pass designated initializers and get back a copy without
// entry 30, which sends the check on to the size comparison.
NewBios WithoutHash(NewBios facts = {}) {
  facts.nvramHash.reset();
  return facts;
}

// One row: settings lines for the harness, a profile that WithEntryReadingDriver completes, the
// image facts, and the expected return code and log lines in order.
struct Case {
  const char* name;
  const char* settings;
  json profile;
  NewBios image;
  uint32_t code;
  Lines lines;
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class NvramCompatibility : public ::testing::TestWithParam<Case> {};

TEST_P(NvramCompatibility, DecidesByHashThenBySize) {
  const Case& c = GetParam();
  MachineHarness h(c.settings);
  // Boot may fail the test; ASSERT_NO_FATAL_FAILURE then ends the case before the check runs
  // against a machine that did not start.
  ASSERT_NO_FATAL_FAILURE(h.Boot(WithEntryReadingDriver(c.profile)));
  // When the builder refuses the facts, the test has already failed and the check gets an empty
  // vector.
  const std::vector<uint8_t> image = BuildNewBios(c.image);
  // Read before the check so the last expectation can see whether the check rewrote the setting;
  // every case here must leave it unchanged.
  const uint32_t preserveNvram = h.settings().GetInt(PolicyKey::PreserveNVRAM);
  EXPECT_EQ(CheckNvramCompatibility(image, *h.channel, h.settings(), h.log()), c.code);
  EXPECT_EQ(h.Lines(), c.lines);
  EXPECT_EQ(h.settings().GetInt(PolicyKey::PreserveNVRAM), preserveNvram)
      << "only CheckNvramCompatibility=2 changes it";
}

// Each generated test is named by Case::name, so the names must be unique and use only letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Cases, NvramCompatibility,
    ::testing::Values(
        Case{"Skipped", "CheckNvramCompatibility=0\r\n", json::object(), NewBios{}, 0,
             {u"NVRAM Compatibility check is skipped."}},
        Case{"NvramNotPreserved", "PreserveNVRAM=0\r\n", json::object(), NewBios{}, 0,
             {u"NVRAM Compatibility check is skipped, because NVRAM is not preserved."}},
        Case{"SameHash", "", json::object(), NewBios{}, 0,
             {kCurrentHash, kNewHash, u"NVRAM Compatibility is verified by NVRAM Hash."}},
        Case{"SameHashOverACapsuleDriver", "", kCapsuleDriver, NewBios{}, 0,
             {kCurrentHash, kNewHash, u"NVRAM Compatibility is verified by NVRAM Hash."}},
        Case{"DriverTooOldForTheHash", "", kDefaultDriver, NewBios{}, 0,
             {u"NVRAM hash is not supported in current BIOS.", kCurrentSizes, kNewSizes, kSizeOk}},
        Case{"OtherHashFailsWithoutSizeComparison", "", json::object(), NewBios{.nvramHash = kOtherHash}, 286,
             {kCurrentHash, kOtherNewHash, u"NVRAM is incompatible, checked by NVRAM Hash.",
              u"This is treated as an error."}},
        Case{"NoCurrentHashComparesSizes", "", kNoCurrentHash, NewBios{}, 0,
             {u"NVRAM hash is not supported in current BIOS.", kCurrentSizes, kNewSizes, kSizeOk}},
        Case{"FlaggedCurrentHashComparesSizes", "", kCurrentHashFlagged, NewBios{}, 0,
             {u"NVRAM hash is not supported in current BIOS.", kCurrentSizes, kNewSizes, kSizeOk}},
        Case{"NoNewHashComparesSizes", "", json::object(), WithoutHash(), 0,
             {kCurrentHash, u"NVRAM hash is not supported in new BIOS.", kCurrentSizes, kNewSizes, kSizeOk}},
        Case{"OtherSetupSize", "", json::object(), WithoutHash({.setupSizes = {1000}}), 286,
             {kCurrentHash, u"NVRAM hash is not supported in new BIOS.", kCurrentSizes,
              u"                              : new     = 1000, 86",
              u"NVRAM is incompatible, checked by variable size.", u"This is treated as an error."}},
        Case{"SizeOfTheLastVersion", "", json::object(), WithoutHash({.setupSizes = {1000, 2000, 1024}}), 0,
             {kCurrentHash, u"NVRAM hash is not supported in new BIOS.", kCurrentSizes, kNewSizes, kSizeOk}},
        Case{"NewSetupWithoutRuntimeAccess", "", json::object(), WithoutHash({.setupAttributes = "NV|BS"}), 0,
             {kCurrentHash, u"NVRAM hash is not supported in new BIOS.", kCurrentSizes,
              u"NVRAM format in new BIOS is not supported, assumes OK."}},
        Case{"NoNewStore", "", json::object(), WithoutHash({.nvramStore = false}), 0,
             {kCurrentHash, u"NVRAM hash is not supported in new BIOS.", kCurrentSizes,
              u"NVRAM format in new BIOS is not supported, assumes OK."}},
        Case{"SetupAnsweredWithStatus0", "", kSetupAnswersZero, WithoutHash(), 0,
             {kCurrentHash, u"NVRAM hash is not supported in new BIOS.",
              u"Size of \"Setup\" can't be retrieved, code = 0, 0x0", kNoGetVariable}},
        Case{"NoAmiTseSetupInTheBios", "", kOnlySetup, WithoutHash({.setupSizes = {1000}}), 0,
             {kCurrentHash, u"NVRAM hash is not supported in new BIOS.",
              u"Size of \"AMITSESetup\" can't be retrieved, code = 0, 0x6", kNoGetVariable}},
        Case{"GetVariableCallFails", "", kGetVariableFails, WithoutHash(), 0,
             {kCurrentHash, u"NVRAM hash is not supported in new BIOS.",
              u"Size of \"Setup\" can't be retrieved, code = 2, 0x0", kNoGetVariable}}),
    [](const ::testing::TestParamInfo<Case>& caseInfo) { return std::string(caseInfo.param.name); });

// Falling back instead of failing: the settings file no longer keeps NVRAM but keeps setup, so the
// hard disk lock check that follows still counts the supervisor password as kept.
TEST(NvramCompatibilityFallBack, KeepsSetupInsteadOfNvram) {
  // With CheckNvramCompatibility=2, a hash mismatch does not fail the check but rewrites the
  // preserve settings; CheckHddLock=1 turns on the second check, whose line joins the same log.
  MachineHarness h("CheckNvramCompatibility=2\r\nCheckHddLock=1\r\n");
  ASSERT_NO_FATAL_FAILURE(h.Boot(WithEntryReadingDriver({{"bios", {{"biosSettings", {{"2", {{"value", 1}}}}}}}})));
  // kOtherHash makes the hash comparison fail, which is what sets off the fallback.
  const std::vector<uint8_t> image = BuildNewBios({.nvramHash = kOtherHash});
  // Code 0 despite the mismatch, and the log below lacks "This is treated as an error.".
  EXPECT_EQ(CheckNvramCompatibility(image, *h.channel, h.settings(), h.log()), 0u);
  EXPECT_EQ(h.settings().GetInt(PolicyKey::PreserveNVRAM), 0u);
  EXPECT_EQ(h.settings().GetInt(PolicyKey::PreserveSetup), 1u);

  // Default update options; the hard disk lock check runs after the NVRAM check on the same
  // channel, settings and log.
  const CSecureUpdateSettings options;
  EXPECT_EQ(CheckHardDiskLock(*h.channel, options, h.settings(), h.log()), 0u);
  // One log holds both checks' lines in call order: first the NVRAM check's four, then the hard
  // disk lock check's one.
  EXPECT_EQ(h.Lines(), (Lines{kCurrentHash, kOtherNewHash, u"NVRAM is incompatible, checked by NVRAM Hash.",
                              u"Changing to PreserveNVRAM=0 and PreserveSetup=1",
                              u"Hard Disk Lock check is skipped because SVP will be preserved."}));
}

}  // namespace
}  // namespace romwright
