// BIOS Guard container (little-endian):
//   [0] uint32 header length H (18 .. file length), [8] "_AMIPFAT", [17 .. H) ASCII header text;
//   "/SPSB" in the text: the first record's data is not part of the ROM.
// Records from offset H, each at P:
//   [P+28] uint32 script length S (0xFFFFFFFF ends the list), [P+32] uint32 data length D,
//   [P+48+S] D bytes of ROM, then a 524-byte signature block; the next record follows it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "firmware/image/image_log.h"

namespace firmware {

namespace BiosGuard {

// The ROM joined from the records; empty when the image is no container or is damaged (a damaged
// one logs "BiosGuard::DecodeImage - Invalid 1", "... Invalid 2" or "... Invalid 3").
// With `trim`, a ROM holding a misc table header is cut to
// (length mod 0x10000) - (directory address) + 128 bytes (32-bit arithmetic) when that is shorter.
std::vector<uint8_t> DecodeImage(std::span<const uint8_t> image, bool trim, ImageLog* log);

}  // namespace BiosGuard

// At least 18 bytes, a header length of 18 up to the image length, and "_AMIPFAT" at byte 8.
bool IsBiosGuardImage(std::span<const uint8_t> image);

}  // namespace firmware
