// The inspector's report on a BIOS image, through the program's readers: container layout,
// capsule header, misc table, entries, NVRAM store and "StdDefaults", extended attribute bits.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

namespace fwimage {

// False, with `error`, when the image is a BIOS Guard container that does not decode.
bool ReportBiosImage(std::span<const uint8_t> image, std::ostream& out, std::string& error);

}  // namespace fwimage
