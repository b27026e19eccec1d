/*
 * Builds the hand-laid images the header declares. Small helpers write little-endian integers,
 * text and GUIDs at fixed offsets without bounds checks, so each image is sized up front to hold
 * every write. Record makes a 16-byte-headed record padded with 0x5A; PutMiscTable lays out a
 * checksummed header, directory and entries whose pointers are mapped into flash addresses. The
 * image functions combine these pieces, and the BIOS ones also place the end-of-ROM volume.
 */
#include "test_images.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace romwright::update_test {
namespace {

void PutU16(Bytes& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(Bytes& bytes, size_t offset, uint32_t value) {
  PutU16(bytes, offset, static_cast<uint16_t>(value));
  PutU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

void PutU64(Bytes& bytes, size_t offset, uint64_t value) {
  PutU32(bytes, offset, static_cast<uint32_t>(value));
  PutU32(bytes, offset + 4, static_cast<uint32_t>(value >> 32));
}

void PutText(Bytes& bytes, size_t offset, std::string_view text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Sets byte `fix` so that bytes [offset, offset + length) sum to 0 modulo 256.
void Balance(Bytes& bytes, size_t offset, size_t length, size_t fix) {
  // The balancing byte is zeroed first so its old value does not count; if the other bytes sum to
  // 0x37, it becomes 0xC9. A sum of 0 gives 0x100, which truncates to 0.
  bytes[fix] = 0;
  uint8_t sum = 0;
  for (size_t i = offset; i < offset + length; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  bytes[fix] = static_cast<uint8_t>(0x100 - sum);
}

// d1, d2 and d3 are stored little-endian and the eight d4 bytes as given.
void PutGuid(Bytes& bytes, size_t offset, uint32_t d1, uint16_t d2, uint16_t d3, std::array<uint8_t, 8> d4) {
  PutU32(bytes, offset, d1);
  PutU16(bytes, offset + 4, d2);
  PutU16(bytes, offset + 6, d3);
  std::copy(d4.begin(), d4.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset + 8));
}

Bytes Record(std::string_view magic, uint32_t kind, uint32_t length) {
  // Header: four-character magic at 0, kind at 4, zero at 8, total length at 12; the rest stays
  // 0x5A.
  Bytes image(length, 0x5A);
  PutText(image, 0, magic);
  PutU32(image, 4, kind);
  PutU32(image, 8, 0);
  PutU32(image, 12, length);
  return image;
}

// An offset maps to kFlashBase + (offset - romStart); a directory at romStart + 0x180 becomes
// 0xFF000180.
constexpr uint32_t kFlashBase = 0xFF000000;

// Misc table header at `header` of `bytes` (16-aligned), directory behind it, then entry 20 and,
// when asked for, entry 31. `romStart` is where the ROM begins in `bytes` (flash address base).
void PutMiscTable(Bytes& bytes, size_t romStart, size_t header, const BiosInformation& information) {
  const size_t directory = header + 128;
  // The directory's first 8-byte slot holds the count and the checksum byte, so the count includes
  // it: 2 slots without entry 31, 3 with it.
  const uint16_t count = information.siev2 ? 3 : 2;
  const size_t entry20 = directory + count * 8u;
  const size_t entry31 = entry20 + 32;
  const auto flash = [&](size_t offset) { return static_cast<uint32_t>(kFlashBase + (offset - romStart)); };

  PutText(bytes, header, "VOR_");
  // The pointer at header + 52 leads from the header to the directory.
  PutU32(bytes, header + 52, flash(directory));
  Balance(bytes, header, 128, header + 127);

  PutU16(bytes, directory, count);
  PutU16(bytes, directory + 8, 20);
  PutU32(bytes, directory + 12, flash(entry20));
  if (information.siev2) {
    PutU16(bytes, directory + 16, 31);
    PutU32(bytes, directory + 20, flash(entry31));
  }
  Balance(bytes, directory, count * 8u, directory + 7);

  // Each entry begins with a word equal to its own size: 32 here, 4 for entry 31.
  PutU16(bytes, entry20, 32);
  bytes[entry20 + 3] = information.revision;
  PutU16(bytes, entry20 + 6, information.sver);
  PutU16(bytes, entry20 + 8, information.interfaceMajor);
  PutU16(bytes, entry20 + 10, information.interfaceMinor);
  bytes[entry20 + 12] = 0x01;  // updatable BIOS
  Balance(bytes, entry20, 32, entry20 + 31);

  if (information.siev2) {
    PutU16(bytes, entry31, 4);
    bytes[entry31 + 2] = *information.siev2;
    Balance(bytes, entry31, 4, entry31 + 3);
  }
}

// A file-system-2 volume of `length` bytes at `offset` holding the end-of-ROM marker file.
void PutEndOfRomVolume(Bytes& bytes, size_t offset, uint64_t length) {
  PutGuid(bytes, offset + 16, 0x8C8CE578, 0x8A3D, 0x4F1C, {0x99, 0x35, 0x89, 0x61, 0x85, 0xC3, 0x2D, 0xD3});
  // Volume length at 32, signature text at 40, and header length 72 at 48; the file header follows
  // right after those 72 bytes.
  PutU64(bytes, offset + 32, length);
  PutText(bytes, offset + 40, "_FVH");
  PutU16(bytes, offset + 48, 72);
  const size_t file = offset + 72;
  PutGuid(bytes, file, 0x0B4AE6BE, 0x6DA6, 0x4908, {0x8A, 0x71, 0x7E, 0x6A, 0x8A, 0x33, 0xB1, 0x1C});
  bytes[file + 19] = 0;
  // The file's size word is 24 + 20 = 44.
  PutU16(bytes, file + 20, 24 + 20);
  bytes[file + 22] = 0;
  PutGuid(bytes, file + 24 + 4, 0x6A6D576A, 0x8F38, 0x45E7, {0x97, 0xC0, 0x8A, 0xCD, 0x9E, 0x99, 0x26, 0x74});
}

}  // namespace

Bytes EspiEcImage() {
  Bytes image = Record("ZECF", 3, 272);
  // Byte 16 is the first byte behind the record header.
  image[16] = 0x21;
  return image;
}

// Controller 0 gives kind 4 and controller 1 gives kind 5.
Bytes UsbPdImage(uint32_t controller) { return Record("ZPDF", 4 + controller, 288); }

Bytes LpcEcImage() {
  // 32 KiB of 0xFF with only the marker text at 0x100.
  Bytes image(0x8000, 0xFF);
  PutText(image, 0x100, "$AMIEC");
  return image;
}

Bytes BaseEcImage() {
  Bytes image(0x30800, 0xFF);
  // Besides its larger size, byte 4092 = 0x02 is all that sets this image apart from LpcEcImage.
  image[4092] = 0x02;
  PutText(image, 0x100, "$AMIEC");
  return image;
}

Bytes BatteryImage(const std::vector<uint32_t>& targets) {
  Bytes image;
  // One 272-byte record per target, concatenated; no targets give an empty image.
  for (const uint32_t target : targets) {
    const Bytes record = Record("ZBFW", target, 272);
    image.insert(image.end(), record.begin(), record.end());
  }
  return image;
}

// Carries no magic or marker at all.
Bytes UnknownImage() { return Bytes(300, 0x11); }

Bytes BiosGuardImage(const BiosInformation& information) {
  Bytes rom(0x10000, 0xFF);  // a multiple of 64 KiB: no capsule header
  PutMiscTable(rom, 0, 0x100, information);

  constexpr size_t kHeaderLength = 32;
  // 32-byte header, a 48-byte block with the script and data lengths, the ROM, then 524 zero
  // bytes.
  Bytes image(kHeaderLength + 48 + rom.size() + 524, 0);
  PutU32(image, 0, kHeaderLength);
  PutText(image, 8, "_AMIPFAT");
  PutText(image, 17, "TEST");
  PutU32(image, kHeaderLength + 28, 0);                                 // script length
  PutU32(image, kHeaderLength + 32, static_cast<uint32_t>(rom.size()));  // data length
  std::copy(rom.begin(), rom.end(), image.begin() + kHeaderLength + 48);
  return image;
}

Bytes BiosCapsuleImage(const BiosInformation& information, size_t meBytes) {
  // The header length is the file length modulo 64 KiB, so the ROM gives way to the ME bytes.
  constexpr size_t kCapsuleHeader = 0x200;
  // With meBytes = 0x1000 the ROM spans 0xF000 bytes; the image always holds 0x10000 bytes after
  // the header, so its final meBytes bytes form the ME part.
  const size_t romLength = 0x10000 - meBytes;
  Bytes image(kCapsuleHeader + 0x10000, 0xFF);
  // Only the capsule header is zeroed; the ROM and ME bytes keep 0xFF.
  std::fill_n(image.begin(), kCapsuleHeader, uint8_t{0});
  PutMiscTable(image, kCapsuleHeader, kCapsuleHeader + 0x100, information);
  // The end-of-ROM volume starts 4 KiB into the ROM and ends with it.
  PutEndOfRomVolume(image, kCapsuleHeader + 0x1000, romLength - 0x1000);
  return image;
}

}  // namespace romwright::update_test
