// Writes a firmware volume with its files (PI firmware volume and FFS layouts, erase polarity 1).
// Volume header (72 bytes): [0] 16 zero bytes, [16] file-system GUID, [32] uint64 length,
//   [40] "_FVH", [44] uint32 attributes, [48] uint16 header length, [50] uint16 checksum (the
//   header's 16-bit words sum to 0), [52] uint16 0 (no extended header), [54] 0, [55] revision 2,
//   [56] block map: (block count, block size), then (0, 0).
// File header (24 bytes, 28 for a large file): [0] GUID, [16] header checksum (header bytes sum
//   to 0 without the state and file checksum), [17] file checksum 0xAA (none), [18] type,
//   [19] attributes (bit 0: large file), [20] 24-bit size (0 for a large file), [23] state 0xF8,
//   [24] uint32 size of a large file. Files start 8-byte aligned; the gaps and the free space
//   are 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text_values.h"

namespace fwimage::detail {

inline constexpr size_t kVolumeHeaderSize = 72;
inline constexpr uint8_t kFileTypeRaw = 0x01;

struct FirmwareFileLayout {
  base::Guid guid{};
  uint8_t type = kFileTypeRaw;
  bool large = false;  // also chosen when the file does not fit a 24-bit size
  std::vector<uint8_t> data;
};

struct FirmwareVolumeLayout {
  std::string what;
  base::Guid fileSystem{};
  std::optional<size_t> size;  // default: the files, rounded up to 4 KiB
  std::vector<FirmwareFileLayout> files;
};

// Bytes the header and the files take (before the free space).
size_t FirmwareVolumeContentSize(const FirmwareVolumeLayout& layout);

// Throws BuildFailure when the files do not fit the size, or the size is not a multiple of 8.
std::vector<uint8_t> WriteFirmwareVolume(const FirmwareVolumeLayout& layout);

}  // namespace fwimage::detail
