// What kind of firmware an image carries, by the rules below in this order (little-endian):
//   eSPI EC "ZECF" (type 6); USB-PD "ZPDF" (7, 8); "$AMIEC" in 0x8000..0x200000 bytes: base EC
//   (exactly 0x30800 bytes and bit 1 of byte 4092) or LPC EC; a chain of "ZBFW" battery records
//   (4, with the mask of targets); then BIOS: a BIOS Guard container or a capsule whose header and
//   ROM fill the file (1), a capsule with more than 48 bytes behind its ROM (3, BIOS with ME),
//   any other image whose entry 20 marks an updatable BIOS (1); else Unknown.
#pragma once

#include <cstdint>
#include <span>

#include "firmware/image/capsule_type.h"
#include "firmware/image/image_log.h"

namespace firmware {

// `batteryMask` receives bit 0/1 for the battery targets found (0 for every other type).
CapsuleType DetectCapsuleType(std::span<const uint8_t> image, uint32_t& batteryMask, ImageLog* log);

}  // namespace firmware
