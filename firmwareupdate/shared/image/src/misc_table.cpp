/*
 * Reads the misc table of a parsed BIOS. The header is a "VOR_" block on a 16-byte boundary whose
 * bytes sum to zero. It holds the flash address of a directory, which FlashAddressToOffset maps
 * into the ROM. The directory's first slot holds the slot count, and the slots that follow give
 * entry ids and flash addresses. An entry is accepted only when its length word matches and its
 * bytes sum to zero. Callers such as IsUpdatableBios and NvramHash go through FindMiscEntry and so
 * inherit every one of these checks.
 */
#include "firmware/image/misc_table.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "image_bytes.h"

namespace firmware {

namespace {

constexpr std::string_view kHeaderMagic = "VOR_";
constexpr size_t kHeaderAlignment = 16;
constexpr size_t kDirectoryAddressOffset = 52;
constexpr size_t kExtendedAttributeOffset = 80;
constexpr size_t kDirectorySlotSize = 8;
constexpr uint16_t kMinimumDirectoryCount = 2;
constexpr uint16_t kPagedEntryId = 4;  // its length word counts 4 KiB pages
constexpr uint64_t kPagedEntryPage = 4096;
constexpr uint64_t kPagedEntryExtra = 4;

constexpr size_t kRevisionOffset = 3;
constexpr size_t kBuildOffset = 4;
constexpr size_t kSverOffset = 6;
constexpr size_t kInterfaceMajorOffset = 8;
constexpr size_t kInterfaceMinorOffset = 10;
constexpr size_t kUpdatableOffset = 12;
constexpr size_t kNvramFlagsOffset = 5;
constexpr uint8_t kNvramFlagsMustBeClear = 0x3F;
constexpr size_t kNvramHashOffset = 8;
constexpr uint16_t kSiev2MinimumLength = 3;
constexpr size_t kSiev2ValueOffset = 2;

std::optional<size_t> EntryOffset(const ParsedBiosImage& image, uint16_t id) {
  for (const auto& entry : ReadMiscDirectory(image)) {
    // The first slot with the id decides. If its address did not map into the ROM, nullopt is
    // returned even if a later slot has the same id.
    if (entry.id == id) return entry.offset;
  }
  return std::nullopt;
}

// An entry that names its own length in its first word (at least `minimumLength`).
std::optional<std::span<const uint8_t>> FindSelfSizedEntry(const ParsedBiosImage& image, uint16_t id,
                                                           uint16_t minimumLength) {
  const auto offset = EntryOffset(image, id);
  if (!offset) return std::nullopt;
  const auto length = base::ReadU16At(image.rom, *offset);
  if (!length || *length < minimumLength) return std::nullopt;
  // The entry's own length word is passed as the expected length. So for ids other than 4 only the
  // bounds and checksum can reject it.
  return FindMiscEntry(image, id, *length);
}

std::optional<BiosInformationEntry> BiosInformation(const ParsedBiosImage& image) {
  const auto entry = FindMiscEntry(image, kBiosInformationEntryId, kBiosInformationEntryLength);
  if (!entry) return std::nullopt;
  return DecodeBiosInformationEntry(*entry);
}

}  // namespace

std::optional<size_t> FindMiscTableHeader(std::span<const uint8_t> rom) {
  // Candidates need a full header's worth of bytes remaining.
  for (size_t offset = 0; offset < rom.size() && rom.size() - offset >= kMiscTableHeaderSize;
       offset += kHeaderAlignment) {
    // The first byte is tested inline before the fuller match and checksum.
    if (rom[offset] == 'V' && detail::MatchesAt(rom, offset, kHeaderMagic) &&
        detail::Sum8(rom.subspan(offset, kMiscTableHeaderSize)) == 0) {
      return offset;
    }
  }
  return std::nullopt;
}

std::vector<MiscDirectoryEntry> ReadMiscDirectory(const ParsedBiosImage& image) {
  if (!image.miscHeader) return {};
  const auto directoryAddress = base::ReadU32At(*image.miscHeader, kDirectoryAddressOffset);
  const auto directory = image.FlashAddressToOffset(*directoryAddress);
  if (!directory) return {};
  const auto count = base::ReadU16At(image.rom, *directory);
  if (!count || *count < kMinimumDirectoryCount) return {};
  // The product is taken in 64 bits. For example, count 3 gives 24 bytes, and its two entries sit
  // at slots 8 and 16.
  const uint64_t length = uint64_t{*count} * kDirectorySlotSize;
  if (!detail::Fits(image.rom, *directory, length)) return {};
  const auto slots = image.rom.subspan(*directory, static_cast<size_t>(length));
  // All slots, including the count slot, must sum to zero modulo 256.
  if (detail::Sum8(slots) != 0) return {};

  std::vector<MiscDirectoryEntry> entries;
  entries.reserve(*count - 1u);
  for (size_t slot = kDirectorySlotSize; slot < slots.size(); slot += kDirectorySlotSize) {
    const uint16_t id = *base::ReadU16At(slots, slot);
    const uint32_t address = *base::ReadU32At(slots, slot + 4);
    // An address outside the ROM is kept with a nullopt offset.
    entries.push_back({id, address, image.FlashAddressToOffset(address)});
  }
  return entries;
}

std::optional<std::span<const uint8_t>> FindMiscEntry(const ParsedBiosImage& image, uint16_t id, uint16_t length) {
  const auto offset = EntryOffset(image, id);
  if (!offset) return std::nullopt;
  const auto lengthWord = base::ReadU16At(image.rom, *offset);
  if (!lengthWord) return std::nullopt;
  uint64_t entryLength = length;
  if (id == kPagedEntryId) {
    // For example, a length word of 3 gives 3 × 4096 + 4 = 12292 bytes. Every other id must carry
    // exactly the length the caller expects.
    entryLength = *lengthWord * kPagedEntryPage + kPagedEntryExtra;
  } else if (*lengthWord != length) {
    return std::nullopt;
  }
  if (!detail::Fits(image.rom, *offset, entryLength)) return std::nullopt;
  const auto entry = image.rom.subspan(*offset, static_cast<size_t>(entryLength));
  // The whole entry, length word included, must sum to zero modulo 256.
  if (detail::Sum8(entry) != 0) return std::nullopt;
  return entry;
}

std::optional<BiosInformationEntry> DecodeBiosInformationEntry(std::span<const uint8_t> entry) {
  if (entry.size() < kBiosInformationEntryLength) return std::nullopt;
  base::ByteReader reader(entry);
  BiosInformationEntry decoded;
  // Every field is read first, and the revision then decides which ones count.
  reader.Seek(kRevisionOffset);
  decoded.revision = reader.U8();
  reader.Seek(kBuildOffset);
  decoded.build = reader.U16();
  reader.Seek(kSverOffset);
  const uint16_t sver = reader.U16();
  reader.Seek(kInterfaceMajorOffset);
  const uint16_t interfaceMajor = reader.U16();
  reader.Seek(kInterfaceMinorOffset);
  const uint16_t interfaceMinor = reader.U16();
  reader.Seek(kUpdatableOffset);
  const uint8_t attributes = reader.U8();
  // Revision 1 yields only revision and build. Revision 2 adds sver, revision 3 adds the interface
  // version, and revision 4 and up adds the updatable bit 0 of the byte at 12.
  if (decoded.revision >= 2) decoded.sver = sver;
  if (decoded.revision >= 3) decoded.capsuleInterfaceVersion = std::pair{interfaceMajor, interfaceMinor};
  decoded.updatable = decoded.revision >= 4 && (attributes & 0x01) != 0;
  return decoded;
}

std::optional<std::pair<uint16_t, uint16_t>> CapsuleInterfaceVersion(const ParsedBiosImage& image) {
  const auto entry = BiosInformation(image);
  return entry ? entry->capsuleInterfaceVersion : std::nullopt;
}

std::optional<uint16_t> ImageSver(const ParsedBiosImage& image) {
  const auto entry = BiosInformation(image);
  return entry ? entry->sver : std::nullopt;
}

std::optional<std::array<uint8_t, 32>> DecodeNvramHashEntry(std::span<const uint8_t> entry) {
  // The low six bits of the flags byte at 5 must be clear. The 32-byte hash then starts at offset
  // 8.
  if (entry.size() < kNvramHashEntryMinLength || (entry[kNvramFlagsOffset] & kNvramFlagsMustBeClear) != 0) {
    return std::nullopt;
  }
  std::array<uint8_t, 32> hash;
  std::copy_n(entry.begin() + kNvramHashOffset, hash.size(), hash.begin());
  return hash;
}

std::optional<std::array<uint8_t, 32>> NvramHash(const ParsedBiosImage& image) {
  const auto entry = FindSelfSizedEntry(image, kNvramHashEntryId, kNvramHashEntryMinLength);
  if (!entry) return std::nullopt;
  return DecodeNvramHashEntry(*entry);
}

bool SupportsSiev2(const ParsedBiosImage& image) {
  const auto entry = FindSelfSizedEntry(image, kSiev2EntryId, kSiev2MinimumLength);
  // The minimum length of 3 puts index 2 inside the entry.
  return entry && (*entry)[kSiev2ValueOffset] != 0;
}

bool IsUpdatableBios(const ParsedBiosImage& image) {
  const auto entry = BiosInformation(image);
  return entry && entry->updatable;
}

std::optional<uint16_t> ExtendedAttribute(const ParsedBiosImage& image) {
  if (!image.miscHeader) return std::nullopt;
  // The header copy always exists once miscHeader is set, so only the read at offset 80 can fail.
  return base::ReadU16At(*image.miscHeader, kExtendedAttributeOffset);
}

}  // namespace firmware
