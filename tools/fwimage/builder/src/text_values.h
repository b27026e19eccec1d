// Values the description gives as text: version texts, hex byte strings (GUIDs: base::ParseGuid).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/guid.h"

namespace fwimage::detail {

// Version bytes in the order the misc table and the EC records keep them.
struct VersionBytes {
  uint8_t major = 0;
  uint8_t minor = 0;
  uint8_t level = 0;
  uint8_t suffix = 0;  // a character, or 0 for none
  uint8_t m = 0;       // M number
};

// "V1.00L11", "V1.00L10A", "V2.12L15 M90": major in decimal for a BIOS and in hexadecimal for an EC
// (the way each is shown), minor, level and M number as two hexadecimal digits.
enum class MajorDigits { kDecimal, kHexadecimal };
std::optional<VersionBytes> ParseVersionText(std::string_view text, MajorDigits majorDigits);

// "00 A1 ff", "00A1FF": pairs of hexadecimal digits, blanks between bytes allowed.
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text);

}  // namespace fwimage::detail
