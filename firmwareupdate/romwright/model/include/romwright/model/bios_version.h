// BIOS version strings such as "V1.00L15A M01-0123": parsing by the grammar the checks rely on,
// the predicates the version policy uses, and formatting back to text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace romwright {

struct BiosVersion {
  uint16_t major = 0;    // the digit after "V"
  uint16_t minor = 0;    // two digits after "."
  uint16_t level = 0;    // two digits after "L"
  uint16_t suffix = 0;   // optional upper-case letter after the level (its code), 0 if none
  uint16_t mNumber = 0;  // two digits after " M", 0 if absent
  uint16_t build = 0;    // four digits after "-", 0 if absent

  bool operator==(const BiosVersion&) const = default;
};

// Grammar: "V" d "." dd "L" dd [A-Z except M] [" M" dd ["-" dddd]], the whole string.
// On failure `version` is left all zero.
bool ParseBiosVersion(std::u16string_view text, BiosVersion& version);

// Release BIOS: major not 0 and level below 80; anything else is a sample BIOS.
bool IsReleaseBios(const BiosVersion& version);
// M00 to M09 all count as M00.
bool IsM00Class(const BiosVersion& version);
// Only level and suffix order versions.
bool IsOlder(const BiosVersion& a, const BiosVersion& b);

enum class BiosVersionParts { Level, LevelAndM, LevelMAndBuild };
// "V%u.%02uL%02u" and the suffix letter, then " M%02u" and "-%04u" as `parts` asks.
std::u16string FormatBiosVersion(const BiosVersion& version, BiosVersionParts parts);

}  // namespace romwright
