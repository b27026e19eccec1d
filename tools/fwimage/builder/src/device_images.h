// The images of the other firmware the update carries (little-endian, our own product formats):
//   battery "ZBFW" records: [0] "ZBFW", [4] uint32 target, [8] uint32 0, [12] uint32 record length
//     (>= 272), [16] 4 x uint16 version words; filler up to the record length.
//   eSPI EC "ZECF": [0] "ZECF", [4] uint32 3, [8] 0, [12] uint32 record length (>= 272), [16] EC
//     id, [17] major, minor, level, suffix, [21] M number; filler.
//   USB-PD "ZPDF": [0] "ZPDF", [4] uint32 4 (controller 0) or 5 (controller 1), [8] 0, [12] uint32
//     record length (>= 288), [16] uint64 USB-PD value; filler.
//   LPC EC and base EC: 0x8000..0x200000 bytes holding "$AMIEC" at X; [X+6] EC id, [X+7] major,
//     minor, level, suffix, [X+11] M number. A base EC image is exactly 0x30800 bytes with bit 1
//     of byte 4092 set (an LPC EC image of that size has it clear).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "content.h"
#include "json_fields.h"

namespace fwimage::detail {

// `kind` is one of "battery", "espi_ec", "usbpd", "lpc_ec", "base_ec"; `fields` is the top level.
std::vector<uint8_t> BuildDeviceImage(std::string_view kind, Fields& fields, BuildContext& context);

bool IsDeviceImageKind(std::string_view kind);

}  // namespace fwimage::detail
