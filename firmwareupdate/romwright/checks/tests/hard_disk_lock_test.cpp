// The hard disk lock check: when it runs at all (settings and the BIOS's password preservation),
// and what the simulated BIOS answers for MF010C selector 2.
#include "romwright/checks/hard_disk_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine_harness.h"

namespace romwright {
namespace {

using nlohmann::json;
using Lines = std::vector<std::u16string>;

// BIOS setting "2" is given a value and a bit width. Lock(2, 1) sets only the bit above a one-bit
// width, which the cases read as unlocked.
json Lock(uint32_t value, uint32_t bitWidth = 1) {
  return {{"bios", {{"biosSettings", {{"2", {{"value", value}, {"bitWidth", bitWidth}}}}}}}};
}
// The lock is set, but the BIOS answers function 0x010C with a nonzero status.
json LockedButAnswering(uint8_t status) {
  json profile = Lock(1);
  profile["bios"]["statuses"] = {{"0x010C", status}};
  return profile;
}
// This is a locked BIOS whose driver injects error 31 into the misc call for function 0x010C, so
// the query itself fails.
const json kLockedCallFails = {{"bios", Lock(1)["bios"]},
                               {"driver", {{"faults", {{"misc", {{{"function", "0x010C"}, {"error", 31}}}}}}}}};

// Turning off both preservation settings lets the check get past its skip rules and reach the BIOS
// query.
constexpr const char* kNothingKept = "PreserveNVRAM=0\r\nPreserveSetup=0\r\n";
constexpr const char16_t* kDisabled = u"Hard Disk Lock is Disabled.";

struct Case {
  const char* name;
  std::string settings;
  bool passwordPreservation;  // update option 13 available
  json profile;
  uint32_t code;
  Lines lines;
};

// This lets gtest print a failing case by its name rather than by the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class HardDiskLock : public ::testing::TestWithParam<Case> {};

TEST_P(HardDiskLock, RefusesOnlyALockThatWouldNotBeKept) {
  const Case& c = GetParam();
  MachineHarness h(c.settings);
  ASSERT_NO_FATAL_FAILURE(h.Boot(c.profile));
  CSecureUpdateSettings options;
  options.SetCapsule(CapsuleType::Bios, true);
  // The two masks differ only in 0x10. The next line confirms that this bit alone decides
  // SupportsPasswordPreservation.
  options.SetSupportedMask(1, c.passwordPreservation ? 0xFFF : 0xFEF);
  EXPECT_EQ(SupportsPasswordPreservation(options), c.passwordPreservation);
  EXPECT_EQ(CheckHardDiskLock(*h.channel, options, h.settings(), h.log()), c.code);
  EXPECT_EQ(h.Lines(), c.lines);
}

// Skip rules come first: CheckHddLock=0, NVRAM or Setup preserved, and passwords preserved when
// the BIOS supports it. After that, only a lock bit of 1 with status 0 and a successful call gives
// 314. A wide bit, a nonzero status or a failing call all read as disabled. The name generator
// uses each case name as the test suffix, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, HardDiskLock,
    ::testing::Values(
        Case{"Skipped", std::string(kNothingKept) + "CheckHddLock=0\r\n", false, Lock(1), 0,
             {u"Hard Disk Lock check is skipped."}},
        Case{"DefaultsKeepNvram", "", false, Lock(1), 0,
             {u"Hard Disk Lock check is skipped because SVP will be preserved."}},
        Case{"SetupKept", "PreserveNVRAM=0\r\nPreserveSetup=1\r\n", false, Lock(1), 0,
             {u"Hard Disk Lock check is skipped because SVP will be preserved."}},
        Case{"PasswordsKept", std::string(kNothingKept) + "PreservePassword=1\r\n", true, Lock(1), 0,
             {u"Hard Disk Lock check is skipped because SVP will be preserved by PreservePassword setting."}},
        Case{"PasswordsCannotBeKept", std::string(kNothingKept) + "PreservePassword=1\r\n", false, Lock(1), 314,
             {u"Hard Disk Lock is Enabled.", u"It is treated as an error."}},
        Case{"Unlocked", kNothingKept, true, json::object(), 0, {kDisabled}},
        Case{"Locked", kNothingKept, true, Lock(1), 314,
             {u"Hard Disk Lock is Enabled.", u"It is treated as an error."}},
        Case{"BitsBeyondTheWidth", kNothingKept, true, Lock(2, 1), 0, {kDisabled}},
        Case{"NonzeroStatus", kNothingKept, true, LockedButAnswering(1), 0, {kDisabled}},
        Case{"CallFails", kNothingKept, true, kLockedCallFails, 0, {kDisabled}}),
    [](const ::testing::TestParamInfo<Case>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace romwright
