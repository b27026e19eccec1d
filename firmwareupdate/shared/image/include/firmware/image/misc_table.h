// The misc table inside a BIOS image.
// Header: 128 bytes at a 16-byte-aligned offset, "VOR_" at [0], all bytes summing to 0 mod 256;
//   [52] uint32 flash address of the directory; [80] uint16 extended BIOS attribute.
// Directory: [0] uint16 entry count N (>= 2), then N-1 slots of 8 bytes (uint16 id, uint16
//   reserved, uint32 flash address); the first slot is the count itself; N x 8 bytes sum to 0.
// Entry: [0] uint16 length, equal to the length asked for (entry 4: length is that word x 4096 + 4);
//   its bytes sum to 0 mod 256.
// Entries read here:
//   20 (32 bytes): [3] revision, [4] uint16 build; rev >= 2: [6] uint16 sVer; rev >= 3: [8] uint16
//      capsule I/F major, [10] uint16 minor; rev >= 4: bit 0 of [12] = updatable BIOS.
//   30 (length >= 40): [5] flags (low 6 bits must be 0), [8] 32-byte NVRAM hash.
//   31 (length >= 3): [2] SIEv2 support value; nonzero marks support.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "firmware/image/bios_image.h"

namespace firmware {

inline constexpr uint16_t kBiosInformationEntryId = 20;
inline constexpr uint16_t kBiosInformationEntryLength = 32;
inline constexpr uint16_t kNvramHashEntryId = 30;
inline constexpr uint16_t kNvramHashEntryMinLength = 40;
inline constexpr uint16_t kSiev2EntryId = 31;

// First misc table header in `rom` (scanned in steps of 16), or nullopt.
std::optional<size_t> FindMiscTableHeader(std::span<const uint8_t> rom);

struct MiscDirectoryEntry {
  uint16_t id;
  uint32_t address;               // flash address
  std::optional<size_t> offset;   // in the parsed image's `rom`, when it lies inside
};

// The entries of a sound directory (count and checksum hold); empty otherwise.
std::vector<MiscDirectoryEntry> ReadMiscDirectory(const ParsedBiosImage& image);

// The `length` bytes of the first directory entry with `id`, when its length word and checksum
// hold (entry 4: its own length rule, `length` is not used). nullopt otherwise.
std::optional<std::span<const uint8_t>> FindMiscEntry(const ParsedBiosImage& image, uint16_t id, uint16_t length);

// Entry 20 decoded, wherever its bytes come from (the image, or the driver's misc table read);
// each field is there only from the revision that brings it.
struct BiosInformationEntry {
  uint8_t revision = 0;
  uint16_t build = 0;
  std::optional<uint16_t> sver;
  std::optional<std::pair<uint16_t, uint16_t>> capsuleInterfaceVersion;  // (major, minor)
  bool updatable = false;
};
// nullopt when `entry` is shorter than kBiosInformationEntryLength.
std::optional<BiosInformationEntry> DecodeBiosInformationEntry(std::span<const uint8_t> entry);

// Entry 20, revision >= 3: (major, minor).
std::optional<std::pair<uint16_t, uint16_t>> CapsuleInterfaceVersion(const ParsedBiosImage& image);
// Entry 20, revision >= 2.
std::optional<uint16_t> ImageSver(const ParsedBiosImage& image);
// Entry 30: length >= 40, bytes summing to 0 and the low 6 bits of byte 5 clear.
std::optional<std::array<uint8_t, 32>> NvramHash(const ParsedBiosImage& image);
// Entry 30's bytes wherever they come from (the driver hands them over without a length word or
// checksum to trust): at least 40 bytes and the low 6 bits of byte 5 clear.
std::optional<std::array<uint8_t, 32>> DecodeNvramHashEntry(std::span<const uint8_t> entry);
// Entry 31 present with a nonzero value.
bool SupportsSiev2(const ParsedBiosImage& image);
// Entry 20, revision >= 4, bit 0 of byte 12.
bool IsUpdatableBios(const ParsedBiosImage& image);
// The word at header offset 80; nullopt when the image has no misc table header.
std::optional<uint16_t> ExtendedAttribute(const ParsedBiosImage& image);

}  // namespace firmware
