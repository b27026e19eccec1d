// The description of a ROM (see tools/fwimage/README.md, "rom"): its size and flash base address,
// the fill of the bytes no item covers, the misc table, firmware volumes and the end-of-ROM volume.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "content.h"
#include "json_fields.h"

namespace fwimage::detail {

struct BuiltRom {
  std::vector<uint8_t> bytes;
  std::string biosId;  // of the misc table; empty without one
};

// `scanStart` is where the ROM begins in the bytes the image readers scan (the capsule header
// length; 0 for a plain ROM or a BIOS Guard container): the misc table header and the volumes
// must lie 16-byte aligned there, and the end-of-ROM volume 4 KiB aligned from the ROM start.
BuiltRom ReadRom(const Json& node, const std::string& path, size_t scanStart, BuildContext& context);

}  // namespace fwimage::detail
