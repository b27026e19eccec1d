// libstdc++ (host and MinGW) specifics, on purpose:
// - regex_constants::__polynomial selects its breadth-first matcher, whose time is the subject
//   length times the automaton size, and rejects back-references at compile time;
// - _GLIBCXX_REGEX_STATE_LIMIT caps the automaton; `BoundedTraits` is our own traits type, so every
//   regex template built with that cap is ours alone and no other translation unit's std::regex
//   (with the default cap of 100000) can stand in for it at link time.
// Measured on the 2-core build machine (-O2, 64-unit subject): patterns near the state cap without a
// lookahead take about a millisecond; the worst found holds one lookahead that is tried at every
// position with the automaton nearly full, "((?=(.*.*.*.*.*.*.*.*.*.*){1,24})a?)*": about 0.14 s,
// 0.23 s as the MinGW build under Wine. Nested lookaheads multiply: three deep took 2.7 s and four
// deep 17 s, which is why the text may hold only one.
#define _GLIBCXX_REGEX_STATE_LIMIT 1000

#include <exception>
#include <new>
#include <regex>
#include <string>

#include "romwright/checks/bounded_regex.h"

static_assert(_GLIBCXX_REGEX_STATE_LIMIT == romwright::BoundedRegex::kMaxStates,
              "<regex> was included before the state cap was set");

namespace romwright {
namespace {

struct BoundedTraits : std::regex_traits<wchar_t> {};
using Regex = std::basic_regex<wchar_t, BoundedTraits>;

// One wchar_t per UTF-16 code unit, so that the host (32-bit wchar_t) matches as Windows does.
std::wstring Widen(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

size_t CountLookaheads(std::u16string_view pattern) {
  // Counts the text, escapes included: an escaped "\(?=" is rare, and counting it only refuses
  // a pattern that would have been safe.
  size_t count = 0;
  for (size_t pos = 0; (pos = pattern.find(u"(?", pos)) != std::u16string_view::npos; pos += 2) {
    if (pos + 2 < pattern.size() && (pattern[pos + 2] == u'=' || pattern[pos + 2] == u'!')) ++count;
  }
  return count;
}

}  // namespace

struct BoundedRegex::Compiled {
  Regex regex;
};

BoundedRegex::BoundedRegex(std::u16string_view pattern) {
  if (pattern.size() > kMaxPatternUnits) {
    problem_ = RegexProblem::PatternTooLong;
    return;
  }
  if (CountLookaheads(pattern) > kMaxLookaheads) {
    problem_ = RegexProblem::TooManyLookaheads;
    return;
  }
  try {
    compiled_ = std::make_unique<Compiled>(
        Compiled{Regex(Widen(pattern), std::regex_constants::ECMAScript | std::regex_constants::__polynomial)});
  } catch (const std::regex_error& error) {
    problem_ = error.code() == std::regex_constants::error_space ? RegexProblem::TooComplex
               : error.code() == std::regex_constants::error_complexity ? RegexProblem::BackReference
                                                                         : RegexProblem::DoesNotCompile;
  } catch (const std::bad_alloc&) {
    problem_ = RegexProblem::TooComplex;
  } catch (const std::exception&) {
    problem_ = RegexProblem::DoesNotCompile;
  }
}

BoundedRegex::~BoundedRegex() = default;

bool BoundedRegex::MatchesWhole(std::u16string_view subject) const {
  if (!usable() || subject.size() > kMaxSubjectUnits) return false;
  try {
    return std::regex_match(Widen(subject), compiled_->regex);
  } catch (const std::exception&) {
    return false;  // out of memory while matching: no match
  }
}

std::u16string_view DescribeRegexProblem(RegexProblem problem) {
  switch (problem) {
    case RegexProblem::None:
      return u"usable";
    case RegexProblem::PatternTooLong:
      return u"longer than 512 characters";
    case RegexProblem::TooManyLookaheads:
      return u"more than one lookahead";
    case RegexProblem::DoesNotCompile:
      return u"does not compile";
    case RegexProblem::BackReference:
      return u"back-references are not supported";
    case RegexProblem::TooComplex:
      return u"too complex";
  }
  return u"does not compile";
}

}  // namespace romwright
