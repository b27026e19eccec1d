// `fwimage inspect`: what the program's image readers (firmware_image) see in an image, as text:
// capsule type (and battery mask), BIOS Guard container layout, capsule header length, misc table
// header and entries, capsule I/F version, sVer, NVRAM hash, SIEv2 support, the NVRAM store and the
// variables of "StdDefaults", the password encoding and anti-theft bits; for the other firmware,
// the fields of its record.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

namespace fwimage {

// Writes the report to `out`. False, with `error` saying why, when the image is damaged (a BIOS
// Guard container that does not decode) or is no firmware the program recognises; the report
// written so far stays.
bool InspectImage(std::span<const uint8_t> image, std::ostream& out, std::string& error);

}  // namespace fwimage
