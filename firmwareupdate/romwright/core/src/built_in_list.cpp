/*
 * Matches a machine ID and BIOS version against the built-in rules: the version is parsed once,
 * then the rules are tried in order, and the first whose ID test and condition both hold ends the
 * search with true.
 */
#include "built_in_list.h"

#include "romwright/model/bios_version.h"

namespace romwright {
namespace {

using Id = BuiltInIdMatch;
using If = BuiltInCondition;

// Korvelant Lumen, Meridian and Strata notebooks. The first two families share a board across
// their variants, so only the first six characters of their machine ID count.
constexpr BuiltInRule kRules[] = {
    {u"KVLU14A1", Id::FirstSixCharacters, If::LevelAtMost, 12, 0, {}},
    {u"KVLU15B0", Id::FirstSixCharacters, If::LevelBelow, 20, 0, {}},
    {u"KVMR13C0", Id::WholeId, If::LevelWithin, 5, 9, {}},
    {u"KVMR13C1", Id::WholeId, If::LevelAtMost, 3, 0, {}},
    {u"KVST12D0", Id::WholeId, If::VersionEquals, 0, 0, u"V1.10L14 M00-0000"},
    {u"KVST12D2", Id::WholeId, If::LevelBelow, 11, 0, {}},
};

constexpr size_t kPrefixLength = 6;

// substr clamps short IDs, so in prefix mode "KVLU14Z9" matches rule "KVLU14A1" while "KVLU1" does
// not.
bool MachineIdMatches(const BuiltInRule& rule, std::u16string_view machineId) {
  if (rule.idMatch == Id::WholeId) return machineId == rule.machineId;
  return machineId.substr(0, kPrefixLength) == rule.machineId.substr(0, kPrefixLength);
}

// Level bounds are checked against the parsed level; LevelWithin is closed, so 5 to 9 accepts both
// 5 and 9. VersionEquals compares the raw text instead of the parsed version.
bool ConditionHolds(const BuiltInRule& rule, const BiosVersion& version, std::u16string_view text) {
  switch (rule.condition) {
    case If::LevelAtMost:
      return version.level <= rule.low;
    case If::LevelBelow:
      return version.level < rule.low;
    case If::LevelWithin:
      return version.level >= rule.low && version.level <= rule.high;
    case If::VersionEquals:
      return text == rule.version;
  }
  // Only reached for a condition value outside the enum.
  return false;
}

}  // namespace

std::span<const BuiltInRule> BuiltInRules() { return kRules; }

bool IsOnBuiltInList(std::span<const BuiltInRule> rules, std::u16string_view machineId,
                     std::u16string_view biosVersion) {
  BiosVersion version;
  if (!ParseBiosVersion(biosVersion, version)) return false;
  for (const BuiltInRule& rule : rules) {
    if (MachineIdMatches(rule, machineId) && ConditionHolds(rule, version, biosVersion)) return true;
  }
  return false;
}

}  // namespace romwright
