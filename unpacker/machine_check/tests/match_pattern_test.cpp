#include "unpacker/machine_check/match_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace unpacker {
namespace {

struct MatchCase {
  const char16_t* subject;
  const char16_t* pattern;
  bool matches;
};

class MatchPatternTest : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchPatternTest, MatchesAPrefixOfTheSubject) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(MatchPattern(c.subject, c.pattern), c.matches) << "subject \"" << testing::PrintToString(std::u16string(c.subject))
                                                           << "\" pattern " << testing::PrintToString(std::u16string(c.pattern));
}

INSTANTIATE_TEST_SUITE_P(
    Literals, MatchPatternTest,
    testing::Values(MatchCase{u"XY-12A9", u"", true},             // the empty pattern matches anything
                    MatchCase{u"", u"", true},                    //
                    MatchCase{u"XY-12A9", u"XY-12A9", true},      //
                    MatchCase{u"XY-12A9", u"XY-12", true},        // prefix: the rest is not looked at
                    MatchCase{u"XY-12", u"XY-12A9", false},       // the subject ends first
                    MatchCase{u"xy-12A9", u"XY", false},          // case-sensitive
                    MatchCase{u"PCI\\VEN_8086&DEV_A0EF", u"PCI\\VEN_8086", true},
                    MatchCase{u"PCI\\VEN_10EC&DEV_8168", u"PCI\\VEN_8086", false},
                    MatchCase{u"A]B|C", u"A]B|C", true},          // "]" and "|" outside a group are literals
                    MatchCase{u"AXB", u"A]B", false},
                    MatchCase{u"\u00C9T\u00C9", u"\u00C9T", true}));  // code units, not ASCII only

INSTANTIATE_TEST_SUITE_P(
    AnyCharacter, MatchPatternTest,
    testing::Values(MatchCase{u"AB1", u"AB.", true},    //
                    MatchCase{u"AB", u"AB.", false},    // "." needs a character in that place
                    MatchCase{u"A.C", u"A.C", true},    //
                    MatchCase{u"AxC", u"A.C", true},    //
                    MatchCase{u"AxD", u"A.C", false},   //
                    MatchCase{u"", u".", false}));

INSTANTIATE_TEST_SUITE_P(
    Groups, MatchPatternTest,
    testing::Values(MatchCase{u"XY-12A9", u"XY-..[A|B]", true},  // alternatives from the left
                    MatchCase{u"XY-12B9", u"XY-..[A|B]", true},  //
                    MatchCase{u"XY-12C9", u"XY-..[A|B]", false},  //
                    MatchCase{u"XY-12B9", u"XY-..[A|B]9", true},  // matching goes on after the group
                    MatchCase{u"XY-12B8", u"XY-..[A|B]9", false},
                    MatchCase{u"KV14G", u"KV[12|14|16]G", true},  // alternatives of several characters
                    MatchCase{u"KV16G", u"KV[12|14|16]G", true},
                    MatchCase{u"KV15G", u"KV[12|14|16]G", false},
                    MatchCase{u"AXYC", u"A[X.|Z]C", true},         // "." inside an alternative
                    MatchCase{u"A[C", u"A[[|B]C", true},           // "[" inside a group is a literal
                    MatchCase{u"AC", u"A[|B]C", true},             // an empty alternative matches nothing
                    MatchCase{u"AB", u"A[B", false},               // a group without "]" never matches
                    MatchCase{u"ABC", u"A[B|C", false},            //
                    MatchCase{u"AC", u"A[B|C", false},             //
                    // The first matching alternative is taken and never revisited: "AB" wins, so
                    // the "C" after the group meets the subject's "B".
                    MatchCase{u"ABBC", u"A[B|BB]C", false},
                    MatchCase{u"ABBC", u"A[BB|B]C", true}));

// Where a group meets the end of the subject (our decision; see match_pattern.h).
INSTANTIATE_TEST_SUITE_P(
    GroupAtEndOfSubject, MatchPatternTest,
    testing::Values(MatchCase{u"ABCD", u"AB[C]", true},   //
                    MatchCase{u"ABC", u"AB[C]", true},    // the group may end where the subject ends
                    MatchCase{u"AB", u"AB[]", true},      // an empty group at the end
                    MatchCase{u"AB", u"AB[C]", false},    // an alternative needing a character fails
                    MatchCase{u"AB", u"A[BC|B]", true},   // ... and the next one is tried
                    MatchCase{u"AB", u"A[BC|BD]", false},  //
                    MatchCase{u"ABC", u"AB[C]D", false},  // the pattern goes on after the subject
                    MatchCase{u"XY-12A", u"XY-..[A|B]", true}));

}  // namespace
}  // namespace unpacker
