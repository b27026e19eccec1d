#include "unpacker/machine_check/match_pattern.h"

#include <cstddef>

namespace unpacker {
namespace {

constexpr char16_t kGroupOpen = u'[';
constexpr char16_t kGroupClose = u']';
constexpr char16_t kAlternativeSeparator = u'|';
constexpr char16_t kAnyCharacter = u'.';

bool EndsAlternative(char16_t c) { return c == kAlternativeSeparator || c == kGroupClose; }

// Matches the group whose "[" is at `patternPos` against the subject at `subjectPos`; on a match
// moves both positions past it.
bool MatchGroup(std::u16string_view subject, std::u16string_view pattern, size_t& subjectPos, size_t& patternPos) {
  const size_t groupStart = subjectPos;
  size_t alternative = patternPos + 1;
  for (;;) {
    size_t i = 0;
    for (;; ++i) {
      if (alternative + i >= pattern.size()) return false;
      const char16_t c = pattern[alternative + i];
      if (EndsAlternative(c)) {
        const size_t close = pattern.find(kGroupClose, alternative + i);
        if (close == std::u16string_view::npos) return false;
        subjectPos = groupStart + i;
        patternPos = close + 1;
        return true;
      }
      if (groupStart + i >= subject.size()) break;
      if (c != kAnyCharacter && c != subject[groupStart + i]) break;
    }
    const size_t next = pattern.find_first_of(u"|]", alternative + i);
    if (next == std::u16string_view::npos || pattern[next] == kGroupClose) return false;
    alternative = next + 1;
  }
}

}  // namespace

bool MatchPattern(std::u16string_view subject, std::u16string_view pattern) {
  size_t subjectPos = 0;
  size_t patternPos = 0;
  while (patternPos < pattern.size()) {
    const char16_t c = pattern[patternPos];
    if (c == kGroupOpen) {
      if (!MatchGroup(subject, pattern, subjectPos, patternPos)) return false;
      continue;
    }
    if (subjectPos >= subject.size()) return false;
    if (c != kAnyCharacter && c != subject[subjectPos]) return false;
    ++subjectPos;
    ++patternPos;
  }
  return true;
}

}  // namespace unpacker
