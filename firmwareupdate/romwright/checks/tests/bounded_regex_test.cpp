// The RegEx settings' matcher: ECMAScript, whole-subject matches, and every pattern it cannot
// bound refused with its reason instead of run.
#include "romwright/checks/bounded_regex.h"

#include <gtest/gtest.h>

#include <string>

namespace romwright {
namespace {

// A match must cover the whole subject, compare case-sensitively and step one UTF-16 code unit at
// a time. So the emoji, a surrogate pair, needs two dots, and "AB" or "1234" alone fail on
// "AB-1234".
TEST(BoundedRegexTest, MatchesTheWholeSubject) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view subject;
    bool matches;
  };
  // The (a*)*b row gives 64 a's and no b. That is the shape that sends a naive backtracking
  // matcher into exponential work, and here it must just answer false. An empty pattern matches
  // only an empty subject.
  const Case cases[] = {
      {u"AB-\\d{4}", u"AB-1234", true},
      {u"AB", u"AB-1234", false},  // a prefix is not enough
      {u"1234", u"AB-1234", false},
      {u"ab", u"AB", false},  // case counts
      {u"a|ab", u"ab", true},
      {u"V1\\.00L1[0-9][A-Z]?( M\\d{2}(-\\d{4})?)?", u"V1.00L15A M01-0123", true},
      {u"V1\\.00L1[0-9][A-Z]?( M\\d{2}(-\\d{4})?)?", u"V1.00L15A M01", true},
      {u"V1\\.00L1[0-9][A-Z]?( M\\d{2}(-\\d{4})?)?", u"V1.00L25", false},
      {u"(?!XY).*", u"AB12", true},
      {u"(?!XY).*", u"XY12", false},
      {u"(a*)*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {u"", u"", true},
      {u"", u"a", false},
      // One code unit at a time, on every platform: a surrogate pair is two characters.
      {u"\u00e9+", u"\u00e9\u00e9", true},
      {u".", u"\U0001F600", false},
      {u"..", u"\U0001F600", true},
  };
  for (const Case& c : cases) {
    const BoundedRegex regex(c.pattern);
    // ASSERT stops at an unusable pattern, because a refused regex answers false and would
    // otherwise pass the rows expecting no match.
    ASSERT_TRUE(regex.usable()) << std::string(c.pattern.begin(), c.pattern.end());
    EXPECT_EQ(regex.MatchesWhole(c.subject), c.matches) << std::string(c.pattern.begin(), c.pattern.end());
  }
}

// Each row must report its RegexProblem. tooLong is one unit past kMaxPatternUnits. Lookaheads are
// counted in the pattern text, so the escaped \( before ?= still counts. Nested quantifiers such
// as 300 optional a's or 40 by 40 repeats are refused as too complex.
TEST(BoundedRegexTest, RefusesWhatItCannotBoundOrCompile) {
  const std::u16string tooLong(BoundedRegex::kMaxPatternUnits + 1, u'a');
  struct Case {
    std::u16string_view pattern;
    RegexProblem problem;
  };
  const Case cases[] = {
      {u"(", RegexProblem::DoesNotCompile},
      {u"[a-", RegexProblem::DoesNotCompile},
      {u"a{2,1}", RegexProblem::DoesNotCompile},
      {u"*a", RegexProblem::DoesNotCompile},
      {u"(a)\\1", RegexProblem::BackReference},
      {tooLong, RegexProblem::PatternTooLong},
      {u"(?=a)(?!b).", RegexProblem::TooManyLookaheads},
      {u"(?=(?=a).)a", RegexProblem::TooManyLookaheads},
      {u"\\(?=x(?=a)", RegexProblem::TooManyLookaheads},  // counted as text: refused though harmless
      {u"(?:a?){300}", RegexProblem::TooComplex},
      {u"((a{1,40}){1,40})", RegexProblem::TooComplex},
  };
  for (const Case& c : cases) {
    const BoundedRegex regex(c.pattern);
    EXPECT_EQ(regex.problem(), c.problem) << std::string(c.pattern.begin(), c.pattern.end());
    // A refused pattern is never run, so it matches nothing, not even a single "a".
    EXPECT_FALSE(regex.MatchesWhole(u"a"));
  }
}

// Both limits are inclusive. The brackets plus kMaxPatternUnits - 2 letters give a pattern of
// exactly the maximum length. A subject of kMaxSubjectUnits matches .*, but one unit more does
// not.
TEST(BoundedRegexTest, LimitsAreInclusive) {
  // A class of 510 letters: the longest pattern, one state.
  const BoundedRegex longest(u"[" + std::u16string(BoundedRegex::kMaxPatternUnits - 2, u'a') + u"]");
  EXPECT_TRUE(longest.MatchesWhole(u"a"));
  const BoundedRegex any(u".*");
  EXPECT_TRUE(any.MatchesWhole(std::u16string(BoundedRegex::kMaxSubjectUnits, u'x')));
  EXPECT_FALSE(any.MatchesWhole(std::u16string(BoundedRegex::kMaxSubjectUnits + 1, u'x')));
}

// These texts appear inside the identity checks' log lines as "cannot be used (...)", so changing
// one changes those expectations too.
TEST(BoundedRegexTest, DescribesEachProblem) {
  EXPECT_EQ(DescribeRegexProblem(RegexProblem::PatternTooLong), u"longer than 512 characters");
  EXPECT_EQ(DescribeRegexProblem(RegexProblem::TooManyLookaheads), u"more than one lookahead");
  EXPECT_EQ(DescribeRegexProblem(RegexProblem::DoesNotCompile), u"does not compile");
  EXPECT_EQ(DescribeRegexProblem(RegexProblem::BackReference), u"back-references are not supported");
  EXPECT_EQ(DescribeRegexProblem(RegexProblem::TooComplex), u"too complex");
}

}  // namespace
}  // namespace romwright
