/*
 * Parses BIOS version text with a forward-only scanner over fixed-width fields, and offers the
 * release and M00 predicates, level and suffix ordering, and formatting back to text.
 * ParseBiosVersion parses into a fresh record through ParseInto and copies it out only on success,
 * so callers get either the full parse or all zeros.
 */
#include "romwright/model/bios_version.h"

#include <optional>

#include "base/format.h"

namespace romwright {
namespace {

// Reads fixed-width fields from the front of the text.
class VersionScanner {
 public:
  explicit VersionScanner(std::u16string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  std::optional<char16_t> Peek() const {
    if (AtEnd()) return std::nullopt;
    return text_[pos_];
  }
  bool Literal(char16_t c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  // Needs exactly count digits. On failure value is untouched, though the position may have moved;
  // that does not matter because every caller then gives up the whole parse.
  bool Digits(size_t count, uint16_t& value) {
    uint16_t result = 0;
    for (size_t i = 0; i < count; ++i) {
      const std::optional<char16_t> c = Peek();
      if (!c || *c < u'0' || *c > u'9') return false;
      result = static_cast<uint16_t>(result * 10 + (*c - u'0'));
      ++pos_;
    }
    value = result;
    return true;
  }
  void Advance() { ++pos_; }

 private:
  std::u16string_view text_;
  size_t pos_ = 0;
};

bool IsUpperLetter(char16_t c) { return c >= u'A' && c <= u'Z'; }

bool ParseInto(std::u16string_view text, BiosVersion& v) {
  VersionScanner scan(text);
  if (!scan.Literal(u'V') || !scan.Digits(1, v.major)) return false;
  if (!scan.Literal(u'.') || !scan.Digits(2, v.minor)) return false;
  if (!scan.Literal(u'L') || !scan.Digits(2, v.level)) return false;

  const std::optional<char16_t> next = scan.Peek();
  // An M straight after the level is refused rather than taken as a suffix, so "V2.12L10M00"
  // fails.
  if (next == u'M') return false;
  if (next && IsUpperLetter(*next)) {
    v.suffix = *next;
    scan.Advance();
  }
  // The text may end after the level or suffix; the M part is optional and then stays 0.
  if (scan.AtEnd()) return true;

  if (!scan.Literal(u' ') || !scan.Literal(u'M') || !scan.Digits(2, v.mNumber)) return false;
  if (scan.AtEnd()) return true;

  return scan.Literal(u'-') && scan.Digits(4, v.build) && scan.AtEnd();
}

}  // namespace

bool ParseBiosVersion(std::u16string_view text, BiosVersion& version) {
  BiosVersion parsed;
  const bool ok = ParseInto(text, parsed);
  version = ok ? parsed : BiosVersion{};
  return ok;
}

bool IsReleaseBios(const BiosVersion& version) { return version.major != 0 && version.level < 80; }

bool IsM00Class(const BiosVersion& version) { return version.mNumber < 10; }

// Major, minor, M number and build are ignored. Suffix codes compare as characters, and no suffix
// (0) sorts before A.
bool IsOlder(const BiosVersion& a, const BiosVersion& b) {
  return a.level < b.level || (a.level == b.level && a.suffix < b.suffix);
}

std::u16string FormatBiosVersion(const BiosVersion& version, BiosVersionParts parts) {
  std::u16string text = base::Format(u"V%u.%02uL%02u", version.major, version.minor, version.level);
  if (version.suffix != 0) text += static_cast<char16_t>(version.suffix);
  // LevelAndM always prints the M part, so an absent one shows as M00.
  if (parts == BiosVersionParts::Level) return text;
  text += base::Format(u" M%02u", version.mNumber);
  if (parts == BiosVersionParts::LevelMAndBuild) text += base::Format(u"-%04u", version.build);
  return text;
}

}  // namespace romwright
