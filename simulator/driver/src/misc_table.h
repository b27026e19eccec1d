// The BIOS misc table as the driver serves it: the 128-byte header (0x222940) and entries by id
// (0x222968 on a kind-1 driver, MF0116 on a kind-2 driver).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace simulator::driver {

inline constexpr size_t kMiscTableHeaderSize = 128;
using MiscTableHeader = std::array<uint8_t, kMiscTableHeaderSize>;

// Header layout: [0] "VOR_"; [4] 16 bytes BIOS id; [27] 5 version bytes (major, minor, level,
// suffix, M number); [32] 8 bytes serial (5 characters, 24-bit number little-endian); [40] 12
// bytes model number; [52] uint32 directory flash address; [80] uint16 extended BIOS attribute;
// [91], [92] one byte each; [95] extended model length L; [96] up to 8 bytes model extension;
// [127] checksum byte that makes the 128 bytes sum to 0 modulo 256.
struct MiscTableHeaderFields {
  std::string biosId;
  std::array<uint8_t, 5> version{};
  std::string serialCharacters;  // 5 characters; "\xFF" first means none
  uint32_t serialNumber = 0;     // 24 bits
  std::string modelNumber;       // at most 12 bytes
  std::string modelExtension;    // at most 8 bytes
  uint8_t extendedModelLength = 0;  // L; the profile may set one that the program must refuse
  uint32_t directoryAddress = 0;
  uint16_t attribute = 0;
  uint8_t byte91 = 0;
  uint8_t byte92 = 0;
};

MiscTableHeader BuildMiscTableHeader(const MiscTableHeaderFields& fields);

struct MiscTable {
  MiscTableHeader header{};
  std::map<uint16_t, std::vector<uint8_t>> entries;
};

// MF0116 (kind-2 misc table read): [8] uint32 entry id with bit 31 set, [12] uint32 n; reply
// [12] uint32 returned length, [20] data. An unknown entry answers status 0x0A.
inline constexpr uint16_t kMiscTableReadFunction = 0x0116;
inline constexpr uint8_t kMiscStatusNoSuchEntry = 0x0A;
void AnswerMiscTableRead(const MiscTable& table, std::span<uint8_t> packet);

}  // namespace simulator::driver
