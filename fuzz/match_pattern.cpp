// MatchPattern over any pattern and subject: the input is UTF-16 text, the pattern up to its
// first line feed and the subject after it. It must never read outside either text, and a pattern
// without a group must agree with a plain prefix comparison in which "." is any character.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_text.h"
#include "unpacker/machine_check/match_pattern.h"

namespace {

bool MatchesWithoutGroups(std::u16string_view subject, std::u16string_view pattern) {
  if (pattern.size() > subject.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != u'.' && pattern[i] != subject[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = fuzz::Utf16FromBytes(data, size);
  const size_t split = text.find(u'\n');
  const std::u16string_view whole(text);
  const std::u16string_view pattern = whole.substr(0, split);
  const std::u16string_view subject = split == std::u16string::npos ? std::u16string_view() : whole.substr(split + 1);

  const bool matches = unpacker::MatchPattern(subject, pattern);
  if (pattern.find(u'[') == std::u16string_view::npos && matches != MatchesWithoutGroups(subject, pattern)) {
    std::abort();
  }
  // A subject always starts with itself when it holds no pattern characters.
  if (subject.find_first_of(u"[.") == std::u16string_view::npos && !unpacker::MatchPattern(subject, subject)) {
    std::abort();
  }
  return 0;
}
