// BoundedRegex over any pattern and subject: the input is UTF-16 text, the pattern up to its first
// line feed and the subject after it. Nothing may throw or crash, a pattern without syntax
// characters matches exactly its own text, and the subject with its syntax characters escaped
// matches itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_text.h"
#include "romwright/checks/bounded_regex.h"

namespace {

constexpr std::u16string_view kSyntax = u"^$\\.*+?()[]{}|";

void Require(bool condition) {
  if (!condition) std::abort();
}

std::u16string Escaped(std::u16string_view text) {
  std::u16string pattern;
  for (char16_t c : text) {
    if (kSyntax.find(c) != std::u16string_view::npos) pattern += u'\\';
    pattern += c;
  }
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using romwright::BoundedRegex;
  const std::u16string text = fuzz::Utf16FromBytes(data, size);
  const size_t split = text.find(u'\n');
  const std::u16string_view whole(text);
  const std::u16string_view pattern = whole.substr(0, split);
  const std::u16string_view subject = split == std::u16string::npos ? std::u16string_view() : whole.substr(split + 1);
  const bool subjectFits = subject.size() <= BoundedRegex::kMaxSubjectUnits;

  const BoundedRegex regex(pattern);
  const bool matches = regex.MatchesWhole(subject);
  Require(matches == regex.MatchesWhole(subject));
  if (!regex.usable() || !subjectFits) Require(!matches);

  if (pattern.find_first_of(kSyntax) == std::u16string_view::npos && pattern.size() <= BoundedRegex::kMaxPatternUnits) {
    Require(regex.usable());
    if (subjectFits) Require(matches == (pattern == subject));
  }
  if (subjectFits) {
    const BoundedRegex literal(Escaped(subject));
    Require(literal.usable() && literal.MatchesWhole(subject));
  }
  return 0;
}
