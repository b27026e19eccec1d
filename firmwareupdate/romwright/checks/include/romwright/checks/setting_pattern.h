// A RegEx setting matched against one identity or version text, with the log line that names the
// setting and the pattern when the pattern cannot be used.
#pragma once

#include <cstdint>
#include <string_view>

#include "romwright/core/log.h"
#include "romwright/core/settings_table.h"

namespace romwright {

// The run stops with this code when a RegEx setting holds a pattern that cannot be used. It sits
// beside 1015 and 1016, the other malformed settings, and takes the general message.
inline constexpr uint32_t kErrorInvalidRegEx = 1017;

enum class PatternMatch { Match, NoMatch, Invalid };

// Whole-subject match of `pattern`, the value of the setting `key` (see BoundedRegex). An unusable
// pattern is logged at level 2 as "Regular expression of %s cannot be used (%s): %s" with the
// setting's name, the reason and the pattern.
PatternMatch MatchSettingPattern(PolicyKey key, std::u16string_view pattern, std::u16string_view subject, CLog& log);

}  // namespace romwright
