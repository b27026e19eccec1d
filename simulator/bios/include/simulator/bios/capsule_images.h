// The simulated BIOS's own reading of uploaded capsules: which firmware a capsule carries. It
// shares no code with the program's image parsers, so that a mistake there still shows here.
// Every reader goes through bounds-checked reads; damage gives "absent", never a read outside.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "simulator/bios/bios_config.h"

namespace simulator::bios {

inline constexpr size_t kMiscTableHeaderBytes = 128;

// A BIOS image: the misc table ("VOR_" header, directory, entries) found in it.
struct BiosImage {
  std::array<uint8_t, 16> biosIdBytes{};  // header offset 4, as stored
  VersionBytes version{};                  // header offset 27
  uint16_t build = 0;                      // entry 20 bytes 4-5
  uint16_t sVer = 0;                       // entry 20 bytes 6-7 when its revision is 2 or more
  std::optional<uint8_t> entry20Revision;  // absent without a valid entry 20
  std::array<uint8_t, kMiscTableHeaderBytes> miscTableHeader{};
  // Every entry the directory leads to whose length and checksum hold (entry 4, the big one,
  // is left out).
  std::map<uint16_t, std::vector<uint8_t>> entries;

  std::string BiosIdText() const;  // up to the first NUL
};

// BIOS Guard container ("_AMIPFAT" at offset 8): the ROM pieces of its records joined, without
// the first record's piece when the header text holds "/SPSB". Absent when the bytes are no
// container or a record runs past the end.
std::optional<std::vector<uint8_t>> DecodeBiosGuardContainer(std::span<const uint8_t> file);

// The header length of a capsule file (file length modulo 0x10000, when that lies within 512 to
// 8192), else 0.
size_t CapsuleHeaderLength(size_t fileLength);

// A BIOS capsule in any of its shapes: BIOS Guard container, capsule file (header, ROM, maybe
// more), or plain ROM. Absent without a valid misc table header.
std::optional<BiosImage> ReadBiosImage(std::span<const uint8_t> capsule);

struct EcImage {
  uint8_t id = 0;
  VersionBytes version{};  // major, minor, level, suffix, M number
};

// "$AMIEC" image of 0x8000 to 0x200000 bytes (LPC or base EC).
std::optional<EcImage> ReadAmiEcImage(std::span<const uint8_t> image);
// The base EC's shape: exactly 0x30800 bytes with bit 1 of byte 4092 set.
bool IsBaseEcShape(std::span<const uint8_t> image);

// "ZECF" record (eSPI EC).
std::optional<EcImage> ReadEspiEcImage(std::span<const uint8_t> image);

struct BatteryImageRecord {
  uint32_t target = 0;  // 0 or 1
  VersionWords version{};
};
// The chain of "ZBFW" records from the start; it ends at the first record that does not fit or
// match, or that names a target seen before.
std::vector<BatteryImageRecord> ReadBatteryImage(std::span<const uint8_t> image);

struct UsbPdImage {
  uint32_t controller = 0;  // 0 or 1
  uint64_t value = 0;
};
// "ZPDF" record (USB-PD controller 0 with 4 at byte 4, controller 1 with 5).
std::optional<UsbPdImage> ReadUsbPdImage(std::span<const uint8_t> image);

}  // namespace simulator::bios

namespace simulator::bios {

// What an upload flag's buffer holds, read the way that flag's capsule kind is read.
enum class CapsuleKind { None, Bios, BiosWithMe, LpcEc, BaseEc, EspiEc, Battery, UsbPd };

// The capsule kind an upload flag carries: 0 and 2 BIOS, 3 BIOS with ME, 1 and 5 LPC EC, 4
// battery, 6 base EC, 7 eSPI EC, 8 USB-PD; any other flag None.
CapsuleKind KindOfUploadFlag(uint16_t uploadFlag);

struct CapsuleContent {
  CapsuleKind kind = CapsuleKind::None;
  std::optional<BiosImage> bios;              // Bios, BiosWithMe
  std::optional<EcImage> ec;                  // LpcEc, BaseEc, EspiEc
  std::vector<BatteryImageRecord> batteries;  // Battery
  std::optional<UsbPdImage> usbPd;            // UsbPd

  // The bytes held what the kind calls for.
  bool recognised() const;
};

CapsuleContent ReadCapsule(uint16_t uploadFlag, std::span<const uint8_t> bytes);

}  // namespace simulator::bios
