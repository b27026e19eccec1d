// Whole-string matching of the RegEx settings with the standard library's ECMAScript grammar, with
// a cost that stays bounded whatever pattern a settings file holds: subjects are short identity
// and version texts, and one bad pattern must not hang or crash an unattended run.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace romwright {

enum class RegexProblem {
  None,
  PatternTooLong,     // more than kMaxPatternUnits code units
  TooManyLookaheads,  // "(?=" or "(?!" more than once in the text
  DoesNotCompile,     // not ECMAScript
  BackReference,      // no matcher with a polynomial bound takes them
  TooComplex,         // compiles to more than kMaxStates automaton states
};

class BoundedRegex {
 public:
  // Limits that bound matching (measured worst cases in bounded_regex.cpp). The state cap also
  // bounds the matcher's recursion, which follows chains of empty transitions.
  static constexpr size_t kMaxPatternUnits = 512;
  static constexpr size_t kMaxSubjectUnits = 64;
  static constexpr size_t kMaxStates = 1000;
  // A lookahead runs a matcher of its own at every position it is tried at: nested lookaheads
  // multiply the cost by the subject length per level, so the text may hold one.
  static constexpr size_t kMaxLookaheads = 1;

  // Compiles `pattern` (UTF-16 code units, taken one by one). Never throws.
  explicit BoundedRegex(std::u16string_view pattern);
  ~BoundedRegex();
  BoundedRegex(const BoundedRegex&) = delete;
  BoundedRegex& operator=(const BoundedRegex&) = delete;

  RegexProblem problem() const { return problem_; }
  bool usable() const { return problem_ == RegexProblem::None; }

  // True when the pattern covers the whole subject. False for an unusable pattern and for a subject
  // longer than kMaxSubjectUnits (no identity or version text comes near it).
  bool MatchesWhole(std::u16string_view subject) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
  RegexProblem problem_ = RegexProblem::None;
};

// A few words for the log: "longer than 512 characters", "does not compile", ...
std::u16string_view DescribeRegexProblem(RegexProblem problem);

}  // namespace romwright
