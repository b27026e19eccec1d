// Layouts of what the BIOS keeps: UEFI variables (MF011A, MF011B), misc table entries (MF0116)
// and the fields of the misc table header that GetModelNumber hands out. Offsets count from the
// start of the packet (header included); all fields little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace MiscCommon {

// MF011A (get) and MF011B (set; n = 0 deletes), 2L + 32 + n both ways, for a name of L characters:
//   [8] name, UTF-16 with terminator; then, at g = 8 + 2L + 2:
//   [g] vendor GUID (16 bytes), [g + 16] uint32 attributes, [g + 20] uint16 data size n,
//   [g + 22] n data bytes. The reply of MF011A has attributes, size and data at the same places;
//   its status 5 means that the buffer was too small, and the size field then holds the size.
inline constexpr uint32_t kVariableAttributesNvBsRt = 7;
inline constexpr uint8_t kVariableStatusBufferTooSmall = 5;
struct VariablePacketLayout {
  size_t guid, attributes, size, data, total;
};
VariablePacketLayout VariableLayoutFor(size_t nameLength, size_t dataSize);
struct VariableReply {
  uint32_t attributes = 0;
  uint16_t dataSize = 0;
  std::span<const uint8_t> data;  // inside the packet: at most dataSize bytes, as far as the packet goes
};
std::optional<VariableReply> ReadVariableReply(std::span<const uint8_t> packet, size_t nameLength);

// MF0116, 20 / 20 + n: a misc table entry on a kind-2 driver.
//   request [8] uint32 entry id with bit 31 set, [12] uint32 n, [16] uint32 0
//   reply   [12] uint32 returned length, [20] the entry's bytes
inline constexpr uint32_t kMiscTableEntryFlag = 0x80000000u;
inline constexpr size_t kMiscTableEntryDataOffset = 20;
std::optional<uint32_t> ReadMiscTableEntryLength(std::span<const uint8_t> packet);

// GetModelNumber: fields of the 128-byte misc table header.
enum ModelNumberType : uint32_t {
  kModelNumberBiosId = 0,             // 16 bytes at [4]
  kModelNumberModel = 1,              // 12 bytes at [40], or 20 with the extension at [96]
  kModelNumberSerial = 2,             // 8 bytes at [32]
  kModelNumberVersion = 3,            // 5 version bytes at [27]
  kModelNumberExtendedAttribute = 4,  // uint16 at [80]; low byte 192 or more: anti-theft enrolled
};

}  // namespace MiscCommon
