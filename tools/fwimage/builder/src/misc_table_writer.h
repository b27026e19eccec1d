// Writes the misc table: the 128-byte header, its directory right behind it and the entries.
// Header: [0] "VOR_", [4] 16 bytes BIOS id, [27] 5 version bytes (major, minor, level, suffix,
//   M number), [32] serial (5 characters, 24-bit number; 0xFF first when none), [40] 12 bytes
//   model number, [52] uint32 flash address of the directory, [80] uint16 extended BIOS
//   attribute, [91], [92] one byte each, [95] extended model length L, [96] up to 8 bytes model
//   extension, [127] checksum byte (the 128 bytes sum to 0).
// Directory: [0] uint16 slot count N (the count's own slot included), [2] checksum byte (the N x 8
//   bytes sum to 0), then per entry uint16 id, uint16 0, uint32 flash address.
// Entries follow the directory, 16-byte aligned; each carries its own length and checksum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text_values.h"

namespace fwimage::detail {

inline constexpr size_t kMiscHeaderSize = 128;

struct MiscSerial {
  std::string characters;  // 5
  uint32_t number = 0;     // 24 bits
};

struct MiscEntryLayout {
  uint16_t id = 0;
  std::vector<uint8_t> bytes;  // the whole entry, as it is to stand
};

struct MiscTableLayout {
  std::string biosId;
  VersionBytes version;
  std::optional<MiscSerial> serial;
  std::string model;
  std::string modelExtension;
  uint8_t extendedModelLength = 0;
  uint16_t extendedAttribute = 0;
  uint8_t byte91 = 0;
  uint8_t byte92 = 0;
  std::vector<MiscEntryLayout> entries;
};

// Header, directory and entries, placed at flash address `headerAddress`.
std::vector<uint8_t> WriteMiscTable(const MiscTableLayout& layout, uint32_t headerAddress);

// Entry builders. Each sets the length word and a checksum byte so that the entry sums to 0.
// Entry 20 (32 bytes): [2] checksum, [3] revision, [4] uint16 build, [6] uint16 sVer,
//   [8] uint16 capsule I/F major, [10] uint16 minor, [12] bit 0 updatable BIOS.
struct BiosInformation {
  uint8_t revision = 4;
  uint16_t build = 0;
  uint16_t sver = 0;
  uint16_t interfaceMajor = 0;
  uint16_t interfaceMinor = 0;
  bool updatable = false;
};
std::vector<uint8_t> BuildBiosInformationEntry(const BiosInformation& info);

// Entry 30 (`length` >= 40): [5] flags, [7] checksum, [8] 32-byte NVRAM hash, zeros behind.
std::vector<uint8_t> BuildNvramHashEntry(const std::array<uint8_t, 32>& hash, uint8_t flags, uint16_t length);

// Entry 31 (4 bytes): [2] SIEv2 support value, [3] checksum.
std::vector<uint8_t> BuildSiev2Entry(uint8_t value);

}  // namespace fwimage::detail
