// Small hand-made images of every capsule type, laid out byte by byte so that the updater's tests
// do not depend on the image builder.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace romwright::update_test {

using Bytes = std::vector<uint8_t>;

Bytes EspiEcImage();
Bytes UsbPdImage(uint32_t controller);
Bytes LpcEcImage();
Bytes BaseEcImage();
Bytes BatteryImage(const std::vector<uint32_t>& targets);
Bytes UnknownImage();

// Misc table entry 20 (and 31) of a BIOS image.
struct BiosInformation {
  uint8_t revision = 4;
  uint16_t sver = 0x0001;
  uint16_t interfaceMajor = 1;
  uint16_t interfaceMinor = 0;
  std::optional<uint8_t> siev2;  // entry 31 with this value when given
};

// A ROM with the misc table in a BIOS Guard container: a BIOS capsule (type 1).
Bytes BiosGuardImage(const BiosInformation& information);
// A 0x10200-byte capsule file: 0x200-byte capsule header, a ROM ended by the end-of-ROM volume,
// then `meBytes` (below 0xF000) more bytes; more than 48 make it a BIOS-with-ME capsule (type 3).
Bytes BiosCapsuleImage(const BiosInformation& information, size_t meBytes);

}  // namespace romwright::update_test
