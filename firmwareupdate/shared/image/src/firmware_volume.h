// Firmware volume header fields shared by the file search and the end-of-ROM volume search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace firmware {

inline constexpr size_t kVolumeFileSystemOffset = 16;
inline constexpr size_t kVolumeLengthOffset = 32;
inline constexpr size_t kVolumeSignatureOffset = 40;
inline constexpr std::string_view kVolumeSignature = "_FVH";

// The length of the volume whose header is at `offset` ("_FVH", a nonzero length that stays
// within `range`, and a readable header length), whatever its file system; nullopt otherwise.
std::optional<uint64_t> FirmwareVolumeLengthAt(std::span<const uint8_t> range, size_t offset);

}  // namespace firmware
