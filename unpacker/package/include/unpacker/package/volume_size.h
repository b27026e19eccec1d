// The size line in front of each volume: its byte count in decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace unpacker {

// Leading white space is skipped and the number ends at the first character that is not a digit.
// nullopt when there are no digits or the value exceeds 32 bits: the package is damaged.
std::optional<uint32_t> ParseVolumeSize(std::u16string_view line);

}  // namespace unpacker
