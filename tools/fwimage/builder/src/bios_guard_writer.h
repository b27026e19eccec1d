// Writes a BIOS Guard container around a ROM (little-endian):
//   [0] uint32 header length H = 17 + text length, [4] uint32 1, [8] "_AMIPFAT", [16] 0,
//   [17] the ASCII header text (with "/SPSB" when the first record carries a signed block that is
//   not part of the ROM).
// Records from H: [0] uint32 record index, [4] 16 bytes platform id, [20] uint32 ROM offset of the
//   piece, [24] 0, [28] uint32 script length S, [32] uint32 data length D, [36] 12 zero bytes,
//   [48] S script bytes, then D data bytes, then a 524-byte signature block.
// An end record has S = 0xFFFFFFFF at [28]; padding (0xFF) may follow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content.h"

namespace fwimage::detail {

struct BiosGuardLayout {
  std::string what;
  std::string headerText;
  std::optional<std::vector<uint8_t>> spsbData;  // the first record's data; adds "/SPSB"
  std::string platformId;
  size_t pieceSize = 0x10000;
  size_t scriptSize = 0x40;
  bool endRecord = true;
  std::optional<size_t> size;  // the whole file, padded behind the end record
};

// Throws BuildFailure when the records do not fit the size, or a size is given without an end record.
std::vector<uint8_t> WriteBiosGuardContainer(const BiosGuardLayout& layout, std::span<const uint8_t> rom,
                                             BuildContext& context);

}  // namespace fwimage::detail
