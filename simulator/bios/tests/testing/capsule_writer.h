// A small writer of the capsule shapes the simulated BIOS reads, for its tests: a ROM with a misc
// table, a capsule file around it, a BIOS Guard container, and the EC, battery and USB-PD images.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "simulator/bios/bios_config.h"

namespace simulator::bios::testing {

using Bytes = std::vector<uint8_t>;

struct RomLayout {
  std::string biosId = "KVLU14A1";
  VersionBytes version{1, 0x00, 0x11, 0, 0};
  std::string serialCharacters = "IMAGE";
  uint32_t serialNumber = 7;
  std::string model = "KV1401";
  uint16_t extendedAttribute = 0;
  uint8_t entry20Revision = 4;
  uint16_t build = 0;
  uint16_t sVer = 0x0001;
  std::map<uint16_t, Bytes> entries;  // more entries (checksums are the caller's)

  size_t romSize = 0x10000;
  size_t headerOffset = 0x1000;  // 16-byte aligned
  size_t entriesOffset = 0x400;  // entries lie here, before the header
  uint32_t romBase = 0xFF000000;  // flash address of ROM offset 0
};

// Sets `bytes[checksumOffset]` so that all bytes sum to 0 modulo 256.
void FixChecksum(Bytes& bytes, size_t checksumOffset);

Bytes Entry20(uint8_t revision, uint16_t build, uint16_t sVer);
// Entry 30 of the default machine: 40 bytes, NVRAM hash 0xA0..0xBF.
Bytes Entry30();

Bytes BuildRom(const RomLayout& layout);
// The 128-byte misc table header of `layout` (what BuildRom puts at the header offset).
Bytes MiscTableHeader(const RomLayout& layout);

// A capsule file: a header of `headerLength` bytes, the ROM, then `trailing` bytes.
Bytes WrapCapsuleFile(const Bytes& rom, size_t headerLength = 0x200, size_t trailing = 0);

// A BIOS Guard container carrying `rom` in `pieces` records (scripts and signature blocks
// between them). With `spsb` the header text holds "/SPSB" and a junk record comes first.
Bytes WrapBiosGuard(const Bytes& rom, size_t pieces, bool spsb = false);

// "$AMIEC" image of `size` bytes with the marker at `markerOffset`; `baseEcMark` sets bit 1 of
// byte 4092.
Bytes AmiEcImage(size_t size, uint8_t id, const VersionBytes& version, size_t markerOffset = 0x100,
                 bool baseEcMark = false);

struct BatteryRecordFields {
  uint32_t target = 0;
  VersionWords version{};
  uint32_t length = 272;
};
Bytes BatteryRecords(const std::vector<BatteryRecordFields>& records);

Bytes EspiEcRecord(uint8_t id, const VersionBytes& version);
Bytes UsbPdRecord(uint32_t kind, uint64_t value);  // kind 4: controller 0, 5: controller 1

}  // namespace simulator::bios::testing
