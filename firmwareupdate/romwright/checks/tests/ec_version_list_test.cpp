// The EC version requirement list against the machine's current EC.
#include <gtest/gtest.h>

#include "base/text.h"
#include "core_test_support.h"
#include "romwright/checks/ec_version_list.h"

namespace romwright {
namespace {

using testing_support::CoreFakes;

// Entries are id;version pairs separated by commas. The id 0x21 appears with two lines, V1.00 and
// V1.50, so only one of them applies to a given EC.
constexpr char16_t kDefaultList[] = u"0x20;V1.50L18, 0x29;V2.00L17, 0x21;V1.00L21, 0x21;V1.50L18, 0x1F;V1.00L16";

// Judging by the logged text, the record reads as major, minor, level, suffix and M number. For
// example, {1, 0x50, 0x18, 'A', 0} logs as V1.50L18A, and {1, 0x50, 0x17, 0, 0x10} logs as
// V1.50L17 M10.
FirmwareIdentity LpcEc(uint8_t id, EcVersionRecord version) {
  FirmwareIdentity identity;
  identity.ecBus = EcBus::Lpc;
  identity.lpcEcId = id;
  identity.lpcEc = version;
  return identity;
}

class EcVersionListTest : public ::testing::Test {
 protected:
  // This routes every check through the fixture's CoreFakes log, so Lines() returns all texts
  // logged by the test in order.
  uint32_t Check(const FirmwareIdentity& identity, std::u16string_view list) {
    return CheckEcVersionList(identity, list, fakes.log);
  }
  std::vector<std::u16string> Lines() { return fakes.LoggedTexts(); }

  CoreFakes fakes;
};

// Entries whose id or major.minor line differ from the current EC log "Not for this model". L17
// below the required L18 in the same line returns kEcVersionTooOld, and the 0x1F entry after it is
// never logged, so the scan stops at the refusal.
TEST_F(EcVersionListTest, OlderLevelInTheSameLineIsRefusedAfterTheOtherLinesPass) {
  EXPECT_EQ(Check(LpcEc(0x21, {1, 0x50, 0x17, 0x20, 0}), kDefaultList), kEcVersionTooOld);
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{
                         u"CheckEcVersionList: Current 0x21;V1.50L17",
                         u"CheckEcVersion: Required 0x20;V1.50L18 => Not for this model",
                         u"CheckEcVersion: Required 0x29;V2.00L17 => Not for this model",
                         u"CheckEcVersion: Required 0x21;V1.00L21 => Not for this model",
                         u"CheckEcVersion: Required 0x21;V1.50L18 => ERROR: Not required version",
                     }));
}

// A suffix on the required level counts as new enough. Here the scan runs through all five
// entries, giving six lines with the current one.
TEST_F(EcVersionListTest, SameLevelWithASuffixIsNewEnough) {
  EXPECT_EQ(Check(LpcEc(0x21, {1, 0x50, 0x18, 'A', 0}), kDefaultList), 0u);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], u"CheckEcVersionList: Current 0x21;V1.50L18A");
  EXPECT_EQ(lines[4], u"CheckEcVersion: Required 0x21;V1.50L18 => OK");
  EXPECT_EQ(lines[5], u"CheckEcVersion: Required 0x1F;V1.00L16 => Not for this model");
}

// The M number is part of the line. With current M10, the plain V1.50L18 entry is not for this
// model and only the M10 entry is judged.
TEST_F(EcVersionListTest, TheMNumberBelongsToTheLine) {
  EXPECT_EQ(Check(LpcEc(0x21, {1, 0x50, 0x17, 0, 0x10}), u"0x21;V1.50L18, 0x21;V1.50L18 M10"), kEcVersionTooOld);
  const auto lines = Lines();
  EXPECT_EQ(lines.front(), u"CheckEcVersionList: Current 0x21;V1.50L17 M10");
  EXPECT_EQ(lines[1], u"CheckEcVersion: Required 0x21;V1.50L18 => Not for this model");
  EXPECT_EQ(lines[2], u"CheckEcVersion: Required 0x21;V1.50L18 M10 => ERROR: Not required version");
}

// Each malformed form is logged and skipped: a missing ';', an extra field, a non-numeric id, an
// id above 0xFF, and a one-digit minor. The last entry's leading space is tolerated and " 041"
// parses as octal 33, which is 0x21.
TEST_F(EcVersionListTest, MalformedEntriesAreLoggedAndSkipped) {
  EXPECT_EQ(Check(LpcEc(0x21, {1, 0x50, 0x17, 0, 0}),
                  u"0x21-V1.50L18,0x21;V1.50L18;x,zz;V1.50L18,0x100;V1.50L18,0x21;V1.5L18, 041;V1.50L16"),
            0u);
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{
                         u"CheckEcVersionList: Current 0x21;V1.50L17",
                         u"CheckEcVersion: Unexpected MinVersion Format: 0x21-V1.50L18, ignored",
                         u"CheckEcVersion: Unexpected MinVersion Format: 0x21;V1.50L18;x, ignored",
                         u"CheckEcVersion: Unexpected MinVersion ID: zz, ignored",
                         u"CheckEcVersion: Unexpected MinVersion ID: 0x100, ignored",
                         u"CheckEcVersion: Unexpected MinVersion Version: V1.5L18, ignored",
                         // " 041" is octal: 0x21.
                         u"CheckEcVersion: Required 0x21;V1.50L16 => OK",
                     }));
}

// Every row returns 0, and its last line says why the current EC is not judged: no LPC or eSPI
// bus, id 0, a non-decimal minor 0x5A, or a level of 0x85 or 0x09.
TEST_F(EcVersionListTest, CurrentEcThatCannotBeJudgedIsIgnored) {
  struct Case {
    FirmwareIdentity identity;
    const char16_t* line;
  } cases[] = {
      {FirmwareIdentity{}, u"CheckEcVersionList: EC is not LPC nor ESPI, ignored"},
      {LpcEc(0, {1, 0x50, 0x17, 0, 0}), u"CheckEcVersionList: Unexpected current id/version: 0x00:V1.50L17"},
      {LpcEc(0x21, {1, 0x5A, 0x17, 0, 0}), u"CheckEcVersionList: Unexpected current id/version: 0x21:V1.5AL17"},
      {LpcEc(0x21, {1, 0x50, 0x85, 0, 0}), u"CheckEcVersionList: Current EC is sample or develop version, ignored."},
      {LpcEc(0x21, {1, 0x50, 0x09, 0, 0}), u"CheckEcVersionList: Current EC is sample or develop version, ignored."},
  };
  for (const Case& c : cases) {
    // A local CoreFakes per row keeps back() pointing at this row's last line.
    CoreFakes local;
    EXPECT_EQ(CheckEcVersionList(c.identity, u"0x21;V1.50L99", local.log), 0u) << base::ToUtf8(c.line);
    EXPECT_EQ(local.LoggedTexts().back(), c.line);
  }
}

TEST_F(EcVersionListTest, EmptyListPassesAfterTheCurrentLine) {
  // An empty list still logs the current EC, then returns 0 with nothing to compare.
  EXPECT_EQ(Check(LpcEc(0x21, {1, 0x50, 0x17, 0, 0}), u""), 0u);
  EXPECT_EQ(Lines(), std::vector<std::u16string>{u"CheckEcVersionList: Current 0x21;V1.50L17"});
}

TEST_F(EcVersionListTest, EspiBusReadsTheEspiEc) {
  // The LPC fields are set to an unrelated 0x33 V9.99 so the test proves that the eSPI bus reads
  // only the eSPI id and version.
  FirmwareIdentity identity = LpcEc(0x33, {9, 0x99, 0x99, 0, 0});
  identity.ecBus = EcBus::Espi;
  identity.espiEcId = 0x21;
  identity.espiEc = {1, 0x50, 0x17, 0, 0};
  EXPECT_EQ(Check(identity, kDefaultList), kEcVersionTooOld);
  EXPECT_EQ(Lines().front(), u"CheckEcVersionList: Current 0x21;V1.50L17");
}

}  // namespace
}  // namespace romwright
