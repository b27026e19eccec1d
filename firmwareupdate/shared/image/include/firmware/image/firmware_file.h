// Firmware volumes and the files in them.
// Volume header: [16] file-system GUID, [32] uint64 volume length, [40] "_FVH",
//   [48] uint16 header length (files start there).
// File header: [0] GUID, [19] attributes, [20] 24-bit size; attribute bit 0 (large file):
//   size is the uint32 at [24] and the header is 28 bytes, else 24. Files are 8-byte aligned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "firmware/image/guid.h"

namespace firmware {

struct FirmwareFileLocation {
  size_t dataOffset;  // offset in `data` of the file's body (behind its header)
  size_t dataSize;

  friend bool operator==(const FirmwareFileLocation&, const FirmwareFileLocation&) = default;
};

// Searches the firmware volumes that lie within [start, start + length) of `data` (the range is
// clipped to `data`) for the first file named `file`. Volumes are looked for at offsets
// start, start + 16, ...; a volume without the file is skipped as a whole.
std::optional<FirmwareFileLocation> FindFirmwareFile(std::span<const uint8_t> data, size_t start, size_t length,
                                                     const base::Guid& file);

}  // namespace firmware
