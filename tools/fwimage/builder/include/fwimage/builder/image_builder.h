// Writes synthetic, well-formed firmware images from a JSON description (see
// tools/fwimage/README.md): BIOS images (a ROM with misc table, firmware volumes, an NVRAM store
// and the end-of-ROM volume; plain, in a capsule, or in a BIOS Guard container) and the EC,
// base EC, eSPI EC, battery and USB-PD images.
//
// The writer is independent of the program's image readers: it lays the bytes out itself, so
// that a reader's mistake shows up as a failed round trip instead of being repeated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fwimage {

struct BuildOutcome {
  std::vector<uint8_t> image;
  // Empty on success; otherwise one line naming the member at fault, e.g.
  // "rom.volumes[1].size: 0x1000 is too small for the files (0x1230 bytes)".
  std::string error;

  bool ok() const { return error.empty(); }
};

// Never throws for any description text (a malformed one gives an error). Running out of
// memory for the image is reported as an error too.
BuildOutcome BuildImage(std::string_view descriptionJson);

}  // namespace fwimage
