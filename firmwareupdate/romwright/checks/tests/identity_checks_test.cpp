// Machine ID, model number and serial number checks, and the four checks in their order.
#include "romwright/checks/identity_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "policy_harness.h"
#include "romwright/checks/identity_and_version.h"
#include "romwright/checks/setting_pattern.h"

namespace romwright {
namespace {

using Lines = std::vector<std::u16string>;

// Without LimitMachineIdRegEx, the current and new IDs must be equal exactly, so case and an extra
// digit both fail. With a pattern, only the current ID is matched whole, and the new ID is
// ignored. An unusable pattern gives InvalidPattern and logs the refusal reason.
TEST(MachineIdCheckTest, ComparesIdsOrMatchesTheCurrentOne) {
  struct Case {
    const char* settings;
    std::u16string_view currentId;
    std::u16string_view newId;
    CheckVerdict verdict;
    Lines lines;
  };
  const Case cases[] = {
      {"", u"KV4711", u"KV4711", CheckVerdict::Pass,
       {u"No Machine ID regular expression specified.", u"Machine ID is OK."}},
      {"", u"KV4711", u"kv4711", CheckVerdict::Fail,
       {u"No Machine ID regular expression specified.", u"Machine ID is different."}},
      {"", u"KV4711", u"KV47110", CheckVerdict::Fail,
       {u"No Machine ID regular expression specified.", u"Machine ID is different."}},
      // The new ID is not consulted once a pattern is set.
      {"LimitMachineIdRegEx=KV47(11|12)\r\n", u"KV4712", u"ZZ0000", CheckVerdict::Pass,
       {u"Machine ID regular expression specified: KV47(11|12)", u"Machine ID is OK."}},
      {"LimitMachineIdRegEx=KV47(11|12)\r\n", u"KV4713", u"KV4712", CheckVerdict::Fail,
       {u"Machine ID regular expression specified: KV47(11|12)", u"Machine ID does not match."}},
      {"LimitMachineIdRegEx=KV47\r\n", u"KV4711", u"KV4711", CheckVerdict::Fail,
       {u"Machine ID regular expression specified: KV47", u"Machine ID does not match."}},
      {"LimitMachineIdRegEx=KV(47\r\n", u"KV4711", u"KV4711", CheckVerdict::InvalidPattern,
       {u"Machine ID regular expression specified: KV(47",
        u"Regular expression of LimitMachineIdRegEx cannot be used (does not compile): KV(47"}},
  };
  for (const Case& c : cases) {
    // A fresh harness per row keeps each row's settings and lines separate.
    PolicyHarness h(c.settings);
    EXPECT_EQ(CheckMachineId(c.currentId, c.newId, h.settings, h.fakes.log), c.verdict) << c.settings;
    EXPECT_EQ(h.Lines(), c.lines) << c.settings;
  }
}

// With no setting, each check passes with a skip line. A set pattern must cover the whole value,
// so [A-Z]{5} fails on KVXYZ01234 because the digits are left over. BoundedRegex refusals become
// InvalidPattern with the problem text in the log.
TEST(ModelAndSerialCheckTest, EmptySettingsSkipAndPatternsMatchWhole) {
  struct Case {
    const char* settings;
    CheckVerdict model;
    CheckVerdict serial;
    Lines lines;
  };
  const Case cases[] = {
      {"", CheckVerdict::Pass, CheckVerdict::Pass,
       {u"Model number check is skipped because no regular expression specified.",
        u"Serial number check is skipped because no regular expression specified."}},
      {"LimitModelRegEx=AB-\\d{4}\r\nLimitSerialNumberRegEx=[A-Z]{5}\\d{5}\r\n", CheckVerdict::Pass,
       CheckVerdict::Pass,
       {u"Model number regular expression: AB-\\d{4}", u"Model number is OK.",
        u"Serial number regular expression: [A-Z]{5}\\d{5}", u"Serial number is OK."}},
      {"LimitModelRegEx=AB-12\r\nLimitSerialNumberRegEx=[A-Z]{5}\r\n", CheckVerdict::Fail, CheckVerdict::Fail,
       {u"Model number regular expression: AB-12", u"Model number does not match.",
        u"Serial number regular expression: [A-Z]{5}", u"Serial number does not match."}},
      {"LimitModelRegEx=(a)\\1\r\nLimitSerialNumberRegEx=(?=A)(?=B)\r\n", CheckVerdict::InvalidPattern,
       CheckVerdict::InvalidPattern,
       {u"Model number regular expression: (a)\\1",
        u"Regular expression of LimitModelRegEx cannot be used (back-references are not supported): (a)\\1",
        u"Serial number regular expression: (?=A)(?=B)",
        u"Regular expression of LimitSerialNumberRegEx cannot be used (more than one lookahead): (?=A)(?=B)"}},
  };
  for (const Case& c : cases) {
    PolicyHarness h(c.settings);
    // Both checks share one harness, so the expected lines are the model's followed by the
    // serial's.
    EXPECT_EQ(CheckModelNumber(u"AB-1234", h.settings, h.fakes.log), c.model) << c.settings;
    EXPECT_EQ(CheckSerialNumber(u"KVXYZ01234", h.settings, h.fakes.log), c.serial) << c.settings;
    EXPECT_EQ(h.Lines(), c.lines) << c.settings;
  }
}

TEST(IdentityAndVersionTest, RunsTheChecksInOrderAndStopsAtTheFirstRefusal) {
  struct Case {
    const char* settings;
    uint32_t code;
    std::u16string_view lastLine;
  };
  // Each row sets a failing setting plus a later broken one, to show that the run stops at the
  // first refusal. The machine ID mismatch returns before the invalid model pattern is judged, and
  // the M00-to-M00 refusal (205) comes before the invalid serial pattern.
  const Case cases[] = {
      {"", 0, u"Serial number check is skipped because no regular expression specified."},
      {"LimitMachineIdRegEx=XX.*\r\nLimitModelRegEx=(\r\n", kErrorMachineIdMismatch, u"Machine ID does not match."},
      {"LimitModelRegEx=ZZ.*\r\nIgnoreVersion=0\r\n", kErrorModelMismatch, u"Model number does not match."},
      {"LimitModelRegEx=(\r\n", kErrorInvalidRegEx,
       u"Regular expression of LimitModelRegEx cannot be used (does not compile): ("},
      {"PermitM00ToM00=0\r\nLimitSerialNumberRegEx=(\r\n", 205, u"Update from M00 to M00 is not permitted."},
      {"LimitSerialNumberRegEx=ZZ.*\r\n", kErrorSerialNumberMismatch, u"Serial number does not match."},
  };
  for (const Case& c : cases) {
    PolicyHarness h(c.settings);
    // The machine IDs are equal, and the version input moves from V1.00L10 M00 to V1.00L11 M00.
    // That is an M00-to-M00 update, which the PermitM00ToM00=0 row refuses.
    const IdentityFacts facts{u"KV4711", u"KV4711", u"AB-1234", u"KVXYZ01234",
                              VersionPolicyInput{u"V1.00L10 M00", u"V1.00L11 M00", std::nullopt, {}}};
    VersionPolicyFlags flags;
    EXPECT_EQ(CheckIdentityAndVersion(facts, h.settings, h.fakes.log, flags), c.code) << c.settings;
    const Lines lines = h.Lines();
    // Asserting non-empty guards back() below.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.lastLine) << c.settings;
  }
}

// Pass maps to 0 and Fail to the supplied code, which for kErrorModelMismatch is 202.
// InvalidPattern gives 1017 here in place of the supplied code.
TEST(IdentityVerdictTest, MapsToTheRunsErrorCodes) {
  EXPECT_EQ(ErrorFromVerdict(CheckVerdict::Pass, kErrorModelMismatch), 0u);
  EXPECT_EQ(ErrorFromVerdict(CheckVerdict::Fail, kErrorModelMismatch), 202u);
  EXPECT_EQ(ErrorFromVerdict(CheckVerdict::InvalidPattern, kErrorModelMismatch), 1017u);
}

}  // namespace
}  // namespace romwright
