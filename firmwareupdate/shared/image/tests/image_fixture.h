// Small builders of image pieces for the tests and the fuzz seeds: BIOS Guard containers,
// firmware volumes, the misc table and NVRAM stores. Deliberately independent of the image
// builder tool, so that a shared mistake cannot hide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/image/guid.h"
#include "firmware/image/image_log.h"

namespace firmware::fixture {

using Bytes = std::vector<uint8_t>;

class RecordingLog : public ImageLog {
 public:
  void Line(std::u16string_view text) override { lines.emplace_back(text); }
  std::vector<std::u16string> lines;
};

Bytes Ascii(std::string_view text);
// Copies `piece` into `image` at `offset`, growing `image` (with `fill`) when needed.
void Place(Bytes& image, size_t offset, const Bytes& piece, uint8_t fill = 0);
void PutU16(Bytes& image, size_t offset, uint16_t value);
void PutU32(Bytes& image, size_t offset, uint32_t value);
// Sets the byte at `checksumOffset` so that [begin, begin + length) sums to 0 modulo 256.
void FixChecksum(Bytes& bytes, size_t begin, size_t length, size_t checksumOffset);

// BIOS Guard container.
struct ContainerRecord {
  Bytes script;
  Bytes data;
};
Bytes MakeBiosGuardContainer(std::string_view headerText, const std::vector<ContainerRecord>& records,
                             bool endMarker = true);

// Firmware volume with its files; padded with 0xFF to at least `minimumLength`.
struct FileLayout {
  base::Guid guid{};
  Bytes body;
  bool large = false;  // 28-byte header with the size at [24]
};
inline constexpr size_t kVolumeHeaderLength = 0x48;
Bytes MakeFirmwareVolume(const base::Guid& fileSystem, const std::vector<FileLayout>& files, size_t minimumLength = 0);
// The FFS2 volume that holds the end-of-ROM marker file.
Bytes MakeEndOfRomVolume(size_t minimumLength = 0);

// Misc table entries: complete, with their length word and a checksum byte.
Bytes MakeEntry20(uint8_t revision, uint16_t sver, uint16_t major, uint16_t minor, uint8_t flags12);
Bytes MakeEntry30(uint8_t flags5, uint8_t firstHashByte = 0xA0, uint16_t length = 40);
Bytes MakeEntry31(uint8_t value);
// A self-describing entry of `length` bytes (length word, zeros, checksum in the last byte).
Bytes MakeEntry(uint16_t length);

struct MiscEntryLayout {
  uint16_t id = 0;
  Bytes bytes;
};
struct MiscTableLayout {
  size_t capsuleHeaderLength = 0;
  size_t headerOffset = 0x1000;  // in the ROM bytes, 16-byte aligned
  uint32_t flashBase = 0xFF000000;  // flash address of the ROM's first byte (behind the capsule header)
  uint16_t extendedAttribute = 0;
  std::vector<MiscEntryLayout> entries;
};
// Header, directory right behind it, then the entries (16-byte aligned). Returns the offset of the directory.
size_t PlaceMiscTable(Bytes& rom, const MiscTableLayout& layout);

// NVRAM record. The size is computed; `next` is the raw 24-bit link.
struct NvarLayout {
  uint8_t attributes = 0x80;
  std::u16string name;  // written in ASCII when attribute 0x02 is set
  std::optional<base::Guid> guid;  // written inline (attribute 0x04 is added); else `slot`
  uint8_t slot = 0;
  Bytes data;
  uint32_t next = 0xFFFFFF;
  std::optional<uint8_t> extendedFlags;  // attribute 0x10 is added; bit 0 adds a checksum byte
  bool badChecksum = false;
  bool dataOnly = false;  // attribute 0x08; no GUID and no name
};
Bytes MakeNvar(const NvarLayout& layout);
// Records in order, `freeSpace` bytes of 0xFF, then the GUID slots (slot 0 last).
Bytes MakeNvramStore(const std::vector<Bytes>& records, const std::vector<base::Guid>& slots, size_t freeSpace = 32);

}  // namespace firmware::fixture
