// The version policy as a table of (settings, current, updated, engine) -> code, flag, log lines.
#include "romwright/checks/version_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "policy_harness.h"
#include "romwright/checks/setting_pattern.h"

namespace romwright {
namespace {

using Lines = std::vector<std::u16string>;

// Last line of the passing cases other than IgnoreVersion=1, also when a policy goes on or
// reboots.
constexpr const char16_t* kOk = u"Version check OK.";
// Follows the same-version line or the downgrade line when their policy stops the update.
constexpr const char16_t* kStop = u"No need to update.";

// One row: settings lines, the current and updated version strings, the expected code, the
// expected rebootWithoutUpdate flag, and the log lines in order.
struct Case {
  const char* name;
  const char* settings;
  std::u16string_view current;
  std::u16string_view updated;
  uint32_t code;
  bool rebootWithoutUpdate;
  Lines lines;
};

// The cases of one call share one engine description and one result list; each case gets a fresh
// harness and flags, so nothing carries over between rows.
void RunCases(std::initializer_list<Case> cases, const std::optional<EngineVersions>& engine = std::nullopt,
              std::span<const CheckResultEntry> results = {}) {
  for (const Case& c : cases) {
    PolicyHarness h(c.settings);
    VersionPolicyFlags flags;
    // The inputs go in as one aggregate, in the order current, updated, engine, results.
    EXPECT_EQ(CheckVersionPolicy({c.current, c.updated, engine, results}, h.settings, h.fakes.log, flags), c.code)
        << c.name;
    EXPECT_EQ(flags.rebootWithoutUpdate, c.rebootWithoutUpdate) << c.name;
    EXPECT_EQ(h.Lines(), c.lines) << c.name;
  }
}

// Defaults: an upgrade passes, the same version stops with 300 and an older one with 301; a
// missing M part and M05 are both taken as M00, and IgnoreVersion=1 passes before any parsing,
// even of garbage or empty text.
TEST(VersionPolicyTest, DefaultsAllowAnUpgradeAndStopOnSameOrOlder) {
  RunCases({
      {"upgrade", "", u"V1.00L10 M00", u"V1.00L11 M00", 0, false, {kOk}},
      {"downgrade", "", u"V1.00L11 M00", u"V1.00L10 M00", 301, false, {u"Target BIOS is older.", kStop}},
      {"same", "", u"V1.00L10 M00", u"V1.00L10 M00", 300, false, {u"Version is same.", kStop}},
      {"without M part", "", u"V1.00L10", u"V1.00L11", 0, false, {kOk}},
      {"M05 counts as M00", "", u"V1.00L10 M05", u"V1.00L11 M00", 0, false, {kOk}},
      {"same Mxx and build", "", u"V1.00L10 M10-0001", u"V1.00L11 M10-0001", 0, false, {kOk}},
      {"ignored", "IgnoreVersion=1\r\n", u"garbage", u"", 0, false, {u"No version check required."}},
  });
}

// Refusals come in the listed order, major 203 before minor 204. M05 and M09 count as M00, and an
// equal M number with a different build counts as Mxx to Myy. By default, only M00 to M00, M00 to
// Mxx and Mxx to Mxx are permitted. Levels 80, 81 and 85 and major 0 count as sample versions.
TEST(VersionPolicyTest, PermitRulesRefuseInTheirOrder) {
  RunCases({
      {"major", "", u"V1.00L10", u"V2.00L11", 203, false, {u"BIOS major version is different."}},
      {"major permitted", "PermitDifferentMajor=1\r\n", u"V1.00L10", u"V2.00L11", 0, false, {kOk}},
      {"minor", "", u"V1.00L10", u"V1.01L11", 204, false, {u"BIOS minor version is different."}},
      {"major before minor", "", u"V1.00L10", u"V2.01L11", 203, false, {u"BIOS major version is different."}},
      {"M05 to M00", "PermitM00ToM00=0\r\n", u"V1.00L10 M05", u"V1.00L11 M00", 205, false,
       {u"Update from M00 to M00 is not permitted."}},
      {"no M part is M00", "PermitM00ToM00=0\r\n", u"V1.00L10", u"V1.00L11 M09", 205, false,
       {u"Update from M00 to M00 is not permitted."}},
      {"M00 to Mxx", "PermitM00ToMxx=0\r\n", u"V1.00L10 M00", u"V1.00L11 M10", 206, false,
       {u"Update from M00 to Mxx is not permitted."}},
      {"Mxx to Mxx", "PermitMxxToMxx=0\r\n", u"V1.00L10 M10-0001", u"V1.00L11 M10-0001", 207, false,
       {u"Update from Mxx to Mxx is not permitted."}},
      {"build differs", "", u"V1.00L10 M10-0001", u"V1.00L11 M10-0002", 208, false,
       {u"Update from Mxx to Myy is not permitted."}},
      {"build differs permitted", "PermitMxxToMyy=1\r\n", u"V1.00L10 M10-0001", u"V1.00L11 M10-0002", 0, false,
       {kOk}},
      {"Mxx to Myy", "", u"V1.00L10 M10", u"V1.00L11 M11", 208, false, {u"Update from Mxx to Myy is not permitted."}},
      {"Mxx to M00", "", u"V1.00L10 M10", u"V1.00L11 M09", 209, false, {u"Update from Mxx to M00 is not permitted."}},
      {"from sample level", "", u"V1.00L80", u"V1.00L81", 210, false, {u"Update from sample BIOS is not permitted."}},
      {"from sample major", "", u"V0.00L10", u"V0.00L11", 210, false, {u"Update from sample BIOS is not permitted."}},
      {"to sample", "", u"V1.00L10", u"V1.00L85", 211, false, {u"Update to sample BIOS is not permitted."}},
  });
}

// A permitted sample skips the older-version test: L85 to L10 and L90 to L81 pass with 0, not 301.
// PermitToSampleBios alone does not lift 210 when the current version has major 0.
TEST(VersionPolicyTest, SampleBiosesTakeNoDowngradeTest) {
  RunCases({
      {"from sample to older release", "PermitFromSampleBios=1\r\n", u"V1.00L85", u"V1.00L10", 0, false, {kOk}},
      {"from release to lower sample", "PermitToSampleBios=1\r\n", u"V0.00L10", u"V0.00L09", 210, false,
       {u"Update from sample BIOS is not permitted."}},
      {"both samples", "PermitFromSampleBios=1\r\nPermitToSampleBios=1\r\n", u"V1.00L90", u"V1.00L81", 0, false,
       {kOk}},
  });
}

// The level decides first and the suffix only when levels are equal; no suffix ranks below A, and
// A below B.
TEST(VersionPolicyTest, SuffixDecidesOnlyBetweenEqualLevels) {
  RunCases({
      {"suffix dropped", "", u"V1.00L10A", u"V1.00L10", 301, false, {u"Target BIOS is older.", kStop}},
      {"suffix added", "", u"V1.00L10", u"V1.00L10A", 0, false, {kOk}},
      {"suffix later", "", u"V1.00L10A", u"V1.00L10B", 0, false, {kOk}},
      {"level decides", "", u"V1.00L11", u"V1.00L10Z", 301, false, {u"Target BIOS is older.", kStop}},
  });
}

// The current version is parsed first, so two bad strings give 1006; the M part needs a space
// before it and exactly two decimal digits, else the check gives 1006 or 1007 for the string it is
// in.
TEST(VersionPolicyTest, UnparsableVersionsStop) {
  RunCases({
      {"M glued to level", "", u"V1.00L10M", u"V1.00L11", 1006, false, {u"Current BIOS version format is illegal."}},
      {"M glued with digits", "", u"V1.00L10M00", u"V1.00L11", 1006, false,
       {u"Current BIOS version format is illegal."}},
      {"one M digit", "", u"V1.00L10", u"V1.00L10 M1", 1007, false, {u"New BIOS version format is illegal."}},
      {"hexadecimal M", "", u"V1.00L10", u"V1.00L11 M9A-0001", 1007, false, {u"New BIOS version format is illegal."}},
      {"current first", "", u"", u"", 1006, false, {u"Current BIOS version format is illegal."}},
  });
}

// The regular expression must match the whole current version, not a prefix, and is never tried on
// the updated one. LimitVersionStr is compared case-sensitively with the current version and logs
// no line of its own. The "permits come first" case shows a refused permit ending the check before
// the pattern "(" is compiled.
TEST(VersionPolicyTest, VersionLimitsApplyToTheCurrentVersion) {
  RunCases({
      {"pattern matches current", "LimitVersionRegEx=V1\\.00L1\\d M00\r\n", u"V1.00L10 M00", u"V1.00L21 M00", 0,
       false, {u"Version regular expression specified: V1\\.00L1\\d M00", kOk}},
      {"pattern matches only updated", "LimitVersionRegEx=V1\\.00L2\\d M00\r\n", u"V1.00L10 M00", u"V1.00L21 M00",
       212, false,
       {u"Version regular expression specified: V1\\.00L2\\d M00", u"Version regular expression does not match."}},
      {"pattern covers a prefix only", "LimitVersionRegEx=V1\\.00L10\r\n", u"V1.00L10 M00", u"V1.00L11 M00", 212,
       false, {u"Version regular expression specified: V1\\.00L10", u"Version regular expression does not match."}},
      {"pattern invalid", "LimitVersionRegEx=V1[\r\n", u"V1.00L10 M00", u"V1.00L11 M00", kErrorInvalidRegEx, false,
       {u"Version regular expression specified: V1[",
        u"Regular expression of LimitVersionRegEx cannot be used (does not compile): V1["}},
      {"string equal", "LimitVersionStr=V1.00L10 M00\r\n", u"V1.00L10 M00", u"V1.00L11 M00", 0, false, {kOk}},
      {"string case differs", "LimitVersionStr=v1.00L10 M00\r\n", u"V1.00L10 M00", u"V1.00L11 M00", 213, false,
       {u"Version string does not match."}},
      {"string is the updated one", "LimitVersionStr=V1.00L11 M00\r\n", u"V1.00L10 M00", u"V1.00L11 M00", 213, false,
       {u"Version string does not match."}},
      {"permits come first", "PermitM00ToM00=0\r\nLimitVersionRegEx=(\r\n", u"V1.00L10", u"V1.00L11", 205, false,
       {u"Update from M00 to M00 is not permitted."}},
  });
}

// For SameVersionPolicy and DowngradePolicy, 0 logs "Going to update anyway." and goes on, 1 sets
// rebootWithoutUpdate and still returns 0, and 7 stops like the default.
TEST(VersionPolicyTest, PolicyValuesGoOnOrRebootWithoutUpdate) {
  RunCases({
      {"same, go on", "SameVersionPolicy=0\r\n", u"V1.00L10 M00", u"V1.00L10 M00", 0, false,
       {u"Version is same.", u"Going to update anyway.", kOk}},
      {"same, reboot", "SameVersionPolicy=1\r\n", u"V1.00L10 M00", u"V1.00L10 M00", 0, true,
       {u"Version is same.", u"Windows will reboot, but no update.", kOk}},
      {"same, stop on 7", "SameVersionPolicy=7\r\n", u"V1.00L10 M00", u"V1.00L10 M00", 300, false,
       {u"Version is same.", kStop}},
      // Equal fields but different text is not the same version.
      {"same fields, M part dropped", "", u"V1.00L10 M00", u"V1.00L10", 0, false, {kOk}},
      {"older, go on", "DowngradePolicy=0\r\n", u"V1.00L11", u"V1.00L10", 0, false,
       {u"Target BIOS is older.", u"Going to update anyway.", kOk}},
      {"older, reboot", "DowngradePolicy=1\r\n", u"V1.00L11", u"V1.00L10", 0, true,
       {u"Target BIOS is older.", u"Windows will reboot, but no update.", kOk}},
  });
}

// MePolicy=1 turns these results into refusals. A SKU difference is reported before a downgrade
// even though versionDown comes first in the list, and the first boolean of EngineVersions selects
// the TXE codes 303 and 305. Equal engine versions turn a downgrade into a logged skip.
TEST(VersionPolicyTest, EngineResultsStopOnlyWithMePolicy) {
  const CheckResultEntry skuDiffers{1, 0, 1};
  const CheckResultEntry versionDown{1, 1, 1};
  // Differs from skuDiffers only in its first field, 0 instead of 1, and on its own is passed
  // over.
  const CheckResultEntry biosSkuBit{0, 0, 1};
  const EngineVersions me{false, u"16.1.25.2049", u"16.1.20.1000"};
  const EngineVersions txe{true, u"4.0.30.1100", u"4.0.20.1000"};
  const EngineVersions sameMe{false, u"16.1.25.2049", u"16.1.25.2049"};
  const CheckResultEntry both[] = {versionDown, skuDiffers};
  const char* kMe = "MePolicy=1\r\n";

  RunCases({{"ME SKU", kMe, u"V1.00L10", u"V1.00L11", 304, false, {u"ME SKU is different."}}}, me, both);
  RunCases({{"TXE SKU", kMe, u"V1.00L10", u"V1.00L11", 305, false, {u"TXE SKU is different."}}}, txe, both);
  // A span of one entry, built from a pointer and a count.
  RunCases({{"ME down", kMe, u"V1.00L10", u"V1.00L11", 302, false, {u"ME version downgrade is detected."}}}, me,
           {&versionDown, 1});
  RunCases({{"TXE down", kMe, u"V1.00L10", u"V1.00L11", 303, false, {u"TXE version downgrade is detected."}}}, txe,
           {&versionDown, 1});
  RunCases({{"same engine version", kMe, u"V1.00L10", u"V1.00L11", 0, false,
             {u"Same ME/TXE version is already written and BIOS will skip updating ME/TXE.", kOk}}},
           sameMe, {&versionDown, 1});
  RunCases({{"policy off", "", u"V1.00L10", u"V1.00L11", 0, false, {kOk}}}, me, both);
  // Without an engine image, the results are not looked at.
  RunCases({{"no engine image", kMe, u"V1.00L10", u"V1.00L11", 0, false, {kOk}}}, std::nullopt, both);
  RunCases({{"BIOS entry", kMe, u"V1.00L10", u"V1.00L11", 0, false, {kOk}}}, me, {&biosSkuBit, 1});
  // The flag stays set when a later step refuses.
  RunCases({{"same version then SKU", "MePolicy=1\r\nSameVersionPolicy=1\r\n", u"V1.00L10", u"V1.00L10", 304, true,
             {u"Version is same.", u"Windows will reboot, but no update.", u"ME SKU is different."}}},
           me, both);
}

}  // namespace
}  // namespace romwright
