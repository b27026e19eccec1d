/*
 * Checks the parser against accepted and rejected texts, that formatting reproduces the parsed
 * text, and the release, M00 and ordering predicates.
 */
#include "romwright/model/bios_version.h"

#include <gtest/gtest.h>

#include <string>

namespace romwright {
namespace {

struct ParseCase {
  std::u16string text;
  bool ok;
  BiosVersion expected;
};

class BiosVersionParse : public testing::TestWithParam<ParseCase> {};

TEST_P(BiosVersionParse, FollowsTheGrammar) {
  const ParseCase& c = GetParam();
  // Starting from nines shows that a failed parse zeroes every field and that a successful one
  // overwrites every field, including those it leaves at 0.
  BiosVersion version{9, 9, 9, 9, 9, 9};
  EXPECT_EQ(ParseBiosVersion(c.text, version), c.ok);
  EXPECT_EQ(version, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BiosVersionParse,
    testing::Values(ParseCase{u"V2.12L10", true, {2, 12, 10, 0, 0, 0}},
                    ParseCase{u"V1.00L15A M01-0123", true, {1, 0, 15, u'A', 1, 123}},
                    ParseCase{u"V2.12L10 M00", true, {2, 12, 10, 0, 0, 0}},
                    ParseCase{u"V1.00L10 M00-0000", true, {1, 0, 10, 0, 0, 0}},
                    ParseCase{u"V0.99L99Z M99-9999", true, {0, 99, 99, u'Z', 99, 9999}},
                    ParseCase{u"V2.12L10M00", false, {}},   // "M" right after the level
                    ParseCase{u"V2.12L10a", false, {}},     // lower-case suffix
                    ParseCase{u"V2.12L10 ", false, {}},     // blank without M part
                    ParseCase{u"V2.12L10-0001", false, {}}, // build without M part
                    ParseCase{u"V2.12L10 M0", false, {}},
                    ParseCase{u"V2.12L10 M00-123", false, {}},
                    ParseCase{u"V2.12L10 M00-12345", false, {}},
                    ParseCase{u"V2.1L10", false, {}},
                    ParseCase{u"V12.12L10", false, {}},
                    ParseCase{u"v2.12L10", false, {}},
                    ParseCase{u"", false, {}}));

TEST(BiosVersionFormat, RoundTripsWhatItParses) {
  struct {
    std::u16string text;
    BiosVersionParts parts;
  } cases[] = {{u"V2.12L10", BiosVersionParts::Level},
               {u"V1.00L15A M01", BiosVersionParts::LevelAndM},
               {u"V1.00L15A M01-0123", BiosVersionParts::LevelMAndBuild}};
  for (const auto& c : cases) {
    BiosVersion version;
    ASSERT_TRUE(ParseBiosVersion(c.text, version));
    // Each text carries exactly the parts that its BiosVersionParts value prints, so equality
    // proves the round trip.
    EXPECT_EQ(FormatBiosVersion(version, c.parts), c.text);
  }
}

TEST(BiosVersionPredicates, ReleaseM00ClassAndOrder) {
  BiosVersion sample{0, 10, 10, 0, 0, 0};
  BiosVersion level80{1, 0, 80, 0, 0, 0};
  // Level 79 with M09 is a release, since only major 0 or a level of 80 and up makes a sample, and
  // M09 still counts as M00.
  BiosVersion release{1, 0, 79, 0, 9, 0};
  EXPECT_FALSE(IsReleaseBios(sample));
  EXPECT_FALSE(IsReleaseBios(level80));
  EXPECT_TRUE(IsReleaseBios(release));
  EXPECT_TRUE(IsM00Class(release));
  // M10 is the first M number outside the M00 class.
  EXPECT_FALSE(IsM00Class(BiosVersion{1, 0, 10, 0, 10, 0}));

  const BiosVersion l10{1, 0, 10, 0, 0, 0};
  const BiosVersion l10a{9, 9, 10, u'A', 0, 0};  // major and minor take no part
  const BiosVersion l11{1, 0, 11, 0, 0, 0};
  EXPECT_TRUE(IsOlder(l10, l10a));
  EXPECT_TRUE(IsOlder(l10a, l11));
  EXPECT_FALSE(IsOlder(l10a, l10));
  EXPECT_FALSE(IsOlder(l10, l10));
}

}  // namespace
}  // namespace romwright
