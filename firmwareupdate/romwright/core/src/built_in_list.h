// The built-in list of machines whose current BIOS may be updated by the new BIOS itself
// (update option 5 with UseNewBiosToUpdate = 2).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace romwright {

enum class BuiltInIdMatch { FirstSixCharacters, WholeId };
enum class BuiltInCondition { LevelAtMost, LevelBelow, LevelWithin, VersionEquals };

struct BuiltInRule {
  std::u16string_view machineId;
  BuiltInIdMatch idMatch;
  BuiltInCondition condition;
  uint16_t low;    // the bound; the lower end of LevelWithin
  uint16_t high;   // the upper end of LevelWithin (closed range)
  std::u16string_view version;  // the whole version string of VersionEquals
};

// The product line's rules, tried in order.
std::span<const BuiltInRule> BuiltInRules();

// True when a rule matches; an unparsable version is never on the list.
bool IsOnBuiltInList(std::span<const BuiltInRule> rules, std::u16string_view machineId,
                     std::u16string_view biosVersion);

}  // namespace romwright
