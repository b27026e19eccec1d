#include "platform/host/pe_image.h"

#include <algorithm>

#include "base/byte_reader.h"

namespace platform::host {
namespace {

// IMAGE_DOS_HEADER: "MZ" at 0; e_lfanew, the file offset of the PE signature, at 0x3C.
constexpr uint16_t kDosMagic = 0x5A4D;
constexpr size_t kDosNewHeaderOffset = 0x3C;

// "PE\0\0", then IMAGE_FILE_HEADER (20 bytes): Machine u16, NumberOfSections u16,
// TimeDateStamp u32, PointerToSymbolTable u32, NumberOfSymbols u32, SizeOfOptionalHeader u16,
// Characteristics u16; the optional header follows, then the section table.
constexpr uint32_t kPeSignature = 0x00004550;

// IMAGE_OPTIONAL_HEADER32 / IMAGE_OPTIONAL_HEADER64: Magic u16 first; NumberOfRvaAndSizes u32
// followed by the data directories (RVA u32, Size u32 each) at offsets that differ between them.
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr size_t kPe32DirectoryCountOffset = 92;
constexpr size_t kPe32PlusDirectoryCountOffset = 108;
constexpr uint32_t kResourceDirectoryIndex = 2;  // IMAGE_DIRECTORY_ENTRY_RESOURCE
constexpr size_t kDataDirectorySize = 8;

// IMAGE_SECTION_HEADER (40 bytes): Name[8], VirtualSize u32, VirtualAddress u32,
// SizeOfRawData u32, PointerToRawData u32, then relocation and line-number fields and
// Characteristics (16 bytes) that resources do not need.
constexpr size_t kSectionNameSize = 8;
constexpr size_t kSectionTailSize = 16;

// IMAGE_RESOURCE_DIRECTORY (16 bytes): Characteristics u32, TimeDateStamp u32, MajorVersion u16,
// MinorVersion u16, NumberOfNamedEntries u16, NumberOfIdEntries u16. The entries follow, named
// ones first, 8 bytes each: Name u32 (high bit: offset of a name string, else the numeric id) and
// OffsetToData u32 (high bit: offset of a subdirectory, else of an IMAGE_RESOURCE_DATA_ENTRY),
// both offsets relative to the start of the resource directory.
constexpr size_t kDirectoryCountsOffset = 12;
constexpr size_t kDirectoryEntrySize = 8;
constexpr uint32_t kHighBit = 0x80000000;

// IMAGE_RESOURCE_DATA_ENTRY (16 bytes): OffsetToData u32 (an RVA), Size u32, CodePage u32, Reserved u32.

enum class Lookup { Found, Missing, Damaged };

struct DirectoryEntry {
  Lookup result = Lookup::Missing;
  uint32_t target = 0;  // OffsetToData
};

// The entry with numeric id `key`, or the first entry of any kind when there is no key.
DirectoryEntry FindEntry(std::span<const uint8_t> tree, uint32_t directory, std::optional<uint16_t> key) {
  base::ByteReader reader(tree);
  reader.Seek(directory);
  reader.Skip(kDirectoryCountsOffset);
  const uint16_t namedCount = reader.U16();
  const uint16_t idCount = reader.U16();
  if (!reader.ok()) return {Lookup::Damaged, 0};
  if (!key) {
    if (namedCount == 0 && idCount == 0) return {Lookup::Missing, 0};
    reader.Skip(sizeof(uint32_t));
    const uint32_t target = reader.U32();
    return {reader.ok() ? Lookup::Found : Lookup::Damaged, target};
  }
  reader.Skip(size_t{namedCount} * kDirectoryEntrySize);
  for (uint32_t i = 0; i < idCount; ++i) {
    const uint32_t name = reader.U32();
    const uint32_t target = reader.U32();
    if (!reader.ok()) return {Lookup::Damaged, 0};
    if (name == *key) return {Lookup::Found, target};
  }
  return {Lookup::Missing, 0};
}

// One level down the tree: the entry must be a subdirectory above the last level and a data
// entry at it; anything else is damage.
Win32Error FollowEntry(std::span<const uint8_t> tree, uint32_t directory, std::optional<uint16_t> key,
                       bool expectDirectory, Win32Error missingError, uint32_t& target) {
  const DirectoryEntry entry = FindEntry(tree, directory, key);
  if (entry.result == Lookup::Missing) return missingError;
  const bool isDirectory = (entry.target & kHighBit) != 0;
  if (entry.result == Lookup::Damaged || isDirectory != expectDirectory) return kErrorBadExeFormat;
  target = entry.target & ~kHighBit;
  return kErrorSuccess;
}

}  // namespace

Win32Error PeImage::Parse(std::span<const uint8_t> image) {
  image_ = image;
  sections_.clear();
  resourceRva_ = 0;
  resourceSize_ = 0;

  base::ByteReader reader(image);
  const uint16_t dosMagic = reader.U16();
  reader.Seek(kDosNewHeaderOffset);
  const uint32_t peOffset = reader.U32();
  if (!reader.ok() || dosMagic != kDosMagic) return kErrorBadExeFormat;

  reader.Seek(peOffset);
  const uint32_t signature = reader.U32();
  reader.Skip(sizeof(uint16_t));  // Machine
  const uint16_t sectionCount = reader.U16();
  reader.Skip(3 * sizeof(uint32_t));  // TimeDateStamp, PointerToSymbolTable, NumberOfSymbols
  const uint16_t optionalHeaderSize = reader.U16();
  reader.Skip(sizeof(uint16_t));  // Characteristics
  const std::span<const uint8_t> optionalHeader = reader.Bytes(optionalHeaderSize);
  if (!reader.ok() || signature != kPeSignature) return kErrorBadExeFormat;

  const Win32Error error = ParseOptionalHeader(optionalHeader);
  if (error != kErrorSuccess) return error;
  return ParseSections(reader.offset(), sectionCount);
}

Win32Error PeImage::ParseOptionalHeader(std::span<const uint8_t> header) {
  base::ByteReader reader(header);
  const uint16_t magic = reader.U16();
  if (!reader.ok()) return kErrorBadExeFormat;
  if (magic == kPe32Magic) {
    reader.Seek(kPe32DirectoryCountOffset);
  } else if (magic == kPe32PlusMagic) {
    reader.Seek(kPe32PlusDirectoryCountOffset);
  } else {
    return kErrorBadExeFormat;
  }
  const uint32_t directoryCount = reader.U32();
  if (!reader.ok()) return kErrorBadExeFormat;
  // An image without the resource directory slot simply has no resources.
  if (directoryCount <= kResourceDirectoryIndex) return kErrorSuccess;
  reader.Skip(kResourceDirectoryIndex * kDataDirectorySize);
  const uint32_t rva = reader.U32();
  const uint32_t size = reader.U32();
  if (reader.ok()) {
    resourceRva_ = rva;
    resourceSize_ = size;
  }
  return kErrorSuccess;
}

Win32Error PeImage::ParseSections(size_t tableOffset, uint16_t count) {
  base::ByteReader reader(image_);
  reader.Seek(tableOffset);
  sections_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    reader.Skip(kSectionNameSize);
    const uint32_t virtualSize = reader.U32();
    const uint32_t virtualAddress = reader.U32();
    const uint32_t rawSize = reader.U32();
    const uint32_t rawOffset = reader.U32();
    reader.Skip(kSectionTailSize);
    if (!reader.ok()) return kErrorBadExeFormat;
    // Only bytes that are both in the section's virtual extent and in the file can be read.
    uint32_t size = virtualSize != 0 ? std::min(virtualSize, rawSize) : rawSize;
    if (rawOffset >= image_.size()) {
      size = 0;
    } else if (size > image_.size() - rawOffset) {
      size = static_cast<uint32_t>(image_.size() - rawOffset);
    }
    sections_.push_back({virtualAddress, size, rawOffset});
  }
  return kErrorSuccess;
}

std::span<const uint8_t> PeImage::MapFrom(uint32_t rva) const {
  for (const Section& section : sections_) {
    if (rva >= section.virtualAddress && rva - section.virtualAddress < section.size) {
      const uint32_t inside = rva - section.virtualAddress;
      return image_.subspan(size_t{section.fileOffset} + inside, section.size - inside);
    }
  }
  return {};
}

Win32Error PeImage::Find(uint16_t type, uint16_t id, std::optional<uint16_t> language,
                         std::span<const uint8_t>& data, ResourceStep& failedStep) const {
  data = {};
  failedStep = ResourceStep::Find;
  if (resourceRva_ == 0 || resourceSize_ == 0) return kErrorResourceDataNotFound;
  const std::span<const uint8_t> tree = MapFrom(resourceRva_);
  if (tree.empty()) return kErrorBadExeFormat;

  uint32_t idDirectory = 0;
  uint32_t languageDirectory = 0;
  uint32_t dataEntry = 0;
  Win32Error error = FollowEntry(tree, 0, type, true, kErrorResourceTypeNotFound, idDirectory);
  if (error == kErrorSuccess) {
    error = FollowEntry(tree, idDirectory, id, true, kErrorResourceNameNotFound, languageDirectory);
  }
  if (error == kErrorSuccess) {
    error = FollowEntry(tree, languageDirectory, language, false, kErrorResourceLangNotFound, dataEntry);
  }
  if (error != kErrorSuccess) return error;

  base::ByteReader reader(tree);
  reader.Seek(dataEntry);
  const uint32_t dataRva = reader.U32();
  const uint32_t dataSize = reader.U32();
  if (!reader.ok()) return kErrorBadExeFormat;
  if (dataSize == 0) {
    failedStep = ResourceStep::Lock;
    return kErrorResourceDataNotFound;
  }
  const std::span<const uint8_t> bytes = MapFrom(dataRva);
  if (bytes.size() < dataSize) {
    failedStep = ResourceStep::Load;
    return kErrorBadExeFormat;
  }
  data = bytes.first(dataSize);
  return kErrorSuccess;
}

}  // namespace platform::host
