/*
 * Turns raw image bytes into a ParsedBiosImage. When BiosGuard::DecodeImage yields bytes, those
 * replace the image. The capsule header length comes from the size modulo 64 KiB, and the misc
 * table header is located in the ROM. That header gives the ROM length and the flash base address.
 * FlashAddressToOffset relies on capsuleHeaderLength and romBaseAddress set here, and it yields
 * nullopt while no misc header was found.
 */
#include "firmware/image/bios_image.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "firmware/image/bios_guard.h"
#include "firmware/image/firmware_file.h"
#include "firmware/image/guid.h"
#include "firmware/image/misc_table.h"
#include "firmware_volume.h"
#include "image_bytes.h"

namespace firmware {

namespace {

constexpr size_t kCapsuleAlignment = 0x10000;
constexpr size_t kMinimumCapsuleHeaderLength = 512;
constexpr size_t kMaximumCapsuleHeaderLength = 8192;
constexpr size_t kEndOfRomScanStep = 4096;
constexpr uint64_t kMaximumRomLength = 0x4000000;
constexpr size_t kMiscDirectoryAddressOffset = 52;

// The end of the FFS2 volume at `offset` when it carries the end-of-ROM marker file.
std::optional<uint64_t> EndOfRomVolumeEnd(std::span<const uint8_t> rom, size_t offset) {
  const auto length = FirmwareVolumeLengthAt(rom, offset);
  if (!length || base::ReadGuidAt(rom, offset + kVolumeFileSystemOffset) != kFirmwareFileSystem2Guid) return std::nullopt;
  const auto file = FindFirmwareFile(rom, offset, static_cast<size_t>(*length), kEndOfRomVolumeFileGuid);
  if (!file || file->dataSize < kEndOfRomMarkerOffset + sizeof(base::Guid)) return std::nullopt;
  if (base::ReadGuidAt(rom, file->dataOffset + kEndOfRomMarkerOffset) != kEndOfRomMarkerGuid) return std::nullopt;
  return offset + *length;
}

// ROM length: from the capsule header to the end of the volume that ends the ROM; 0 when none is found.
uint64_t FindRomLength(std::span<const uint8_t> rom, uint32_t capsuleHeaderLength) {
  // Volumes are sought only at capsuleHeaderLength plus multiples of 4 KiB. The header is
  // subtracted from the result, so the length counts ROM bytes only.
  for (size_t offset = capsuleHeaderLength; offset < rom.size(); offset += kEndOfRomScanStep) {
    if (const auto end = EndOfRomVolumeEnd(rom, offset)) return *end - capsuleHeaderLength;
  }
  return 0;
}

}  // namespace

uint32_t CapsuleHeaderLength(size_t length) {
  // The capsule header is whatever lies beyond a multiple of 64 KiB. For example, 0x800200 bytes
  // give 0x200 = 512, which is accepted. 0x800000 bytes give 0, which is below 512 and so
  // rejected.
  const size_t headerLength = length % kCapsuleAlignment;
  if (headerLength < kMinimumCapsuleHeaderLength || headerLength > kMaximumCapsuleHeaderLength) return 0;
  return static_cast<uint32_t>(headerLength);
}

std::optional<size_t> ParsedBiosImage::FlashAddressToOffset(uint32_t address) const {
  if (!miscHeader) return std::nullopt;
  // The subtraction wraps in 32 bits, so an address below romBaseAddress becomes huge and fails
  // the size check. For example, base 0xFF800000, header 512 and address 0xFF800010 give offset
  // 0x210.
  const uint64_t offset = uint64_t{capsuleHeaderLength} + static_cast<uint32_t>(address - romBaseAddress);
  if (offset >= rom.size()) return std::nullopt;
  return static_cast<size_t>(offset);
}

ParsedBiosImage ParseBiosImage(std::span<const uint8_t> image, ImageLog* log) {
  ParsedBiosImage parsed;
  parsed.decoded = BiosGuard::DecodeImage(image, /*trim=*/true, log);
  parsed.fromBiosGuard = !parsed.decoded.empty();
  // When decoding succeeded, rom views the storage of parsed.decoded, so it is only usable while
  // that vector lives.
  parsed.rom = parsed.fromBiosGuard ? std::span<const uint8_t>(parsed.decoded) : image;
  parsed.capsuleHeaderLength = CapsuleHeaderLength(parsed.rom.size());

  const auto headerOffset = FindMiscTableHeader(parsed.rom);
  // Without a misc header, romLength and romBaseAddress keep their defaults and
  // FlashAddressToOffset yields nullopt.
  if (!headerOffset) return parsed;
  parsed.miscHeaderOffset = headerOffset;
  parsed.miscHeader.emplace();
  // FindMiscTableHeader only returns offsets with kMiscTableHeaderSize bytes left, so the copy
  // stays inside rom.
  std::copy_n(parsed.rom.begin() + static_cast<std::ptrdiff_t>(*headerOffset), kMiscTableHeaderSize,
              parsed.miscHeader->begin());

  bool romTooLong = false;
  if (parsed.capsuleHeaderLength != 0) {
    const uint64_t romLength = FindRomLength(parsed.rom, parsed.capsuleHeaderLength);
    // ROMs over 64 MiB leave romLength at 0 and romBaseAddress unset. A capsule with no end-of-ROM
    // volume also yields romLength 0.
    romTooLong = romLength > kMaximumRomLength;
    parsed.romLength = romTooLong ? 0 : static_cast<uint32_t>(romLength);
  }
  if (!romTooLong) {
    const uint32_t directory = *base::ReadU32At(*parsed.miscHeader, kMiscDirectoryAddressOffset);
    // The directory is taken to sit right behind the header, so the header's flash address is the
    // directory address less the header size. Subtracting how far the header lies past the capsule
    // header then gives the flash address of ROM offset 0.
    const uint32_t distance = static_cast<uint32_t>(*headerOffset) - parsed.capsuleHeaderLength;
    parsed.romBaseAddress = directory - distance - static_cast<uint32_t>(kMiscTableHeaderSize);
  }
  return parsed;
}

}  // namespace firmware
