/*
 * Matches a subject against a policy-setting pattern through BoundedRegex, requiring the whole
 * subject to match. An unusable pattern is logged with the setting's name and the reason, and
 * gives Invalid rather than NoMatch.
 */
#include "romwright/checks/setting_pattern.h"

#include "romwright/checks/bounded_regex.h"

namespace romwright {

PatternMatch MatchSettingPattern(PolicyKey key, std::u16string_view pattern, std::u16string_view subject, CLog& log) {
  const BoundedRegex regex(pattern);
  if (!regex.usable()) {
    const PolicyRow* row = FindPolicyRow(key);
    log.LogDetail(u"Regular expression of %s cannot be used (%s): %s", row != nullptr ? row->name : u"?",
                  DescribeRegexProblem(regex.problem()), pattern);
    return PatternMatch::Invalid;
  }
  return regex.MatchesWhole(subject) ? PatternMatch::Match : PatternMatch::NoMatch;
}

}  // namespace romwright
