#include <algorithm>
#include <numeric>
#include <string_view>

#include "base/byte_reader.h"
#include "simulator/bios/capsule_images.h"

namespace simulator::bios {
namespace {

// Misc table header: [0] "VOR_", [4] 16 bytes BIOS id, [27] 5 version bytes, [52] uint32 flash
// address of the directory; the 128 bytes sum to 0 modulo 256. It sits 16-byte aligned in the ROM.
constexpr std::string_view kHeaderMagic = "VOR_";
constexpr size_t kBiosIdOffset = 4;
constexpr size_t kVersionOffset = 27;
constexpr size_t kDirectoryAddressOffset = 52;
constexpr size_t kHeaderAlignment = 16;
// Directory (right behind the header in flash): uint16 count N (at least 2) in the first 8-byte
// slot, then N - 1 slots of (uint16 id, uint16 reserved, uint32 flash address); the N * 8 bytes
// sum to 0.
constexpr size_t kDirectorySlot = 8;
// Entries begin with their uint16 length and sum to 0; entry 4's length counts in 4 KiB pages.
constexpr uint16_t kPagedEntry = 4;
constexpr uint16_t kBiosInformationEntry = 20;
constexpr size_t kBiosInformationLength = 32;
// The largest capsule header the BIOS accepts, and the smallest.
constexpr size_t kMinimumCapsuleHeader = 512;
constexpr size_t kMaximumCapsuleHeader = 8192;

bool SumsToZero(std::span<const uint8_t> bytes) {
  return std::accumulate(bytes.begin(), bytes.end(), uint8_t{0},
                         [](uint8_t sum, uint8_t byte) { return static_cast<uint8_t>(sum + byte); }) == 0;
}

bool IsHeaderAt(std::span<const uint8_t> rom, size_t offset) {
  if (kMiscTableHeaderBytes > rom.size() - offset) return false;
  const std::span<const uint8_t> header = rom.subspan(offset, kMiscTableHeaderBytes);
  return std::equal(kHeaderMagic.begin(), kHeaderMagic.end(), header.begin()) && SumsToZero(header);
}

std::optional<size_t> FindHeader(std::span<const uint8_t> rom, size_t start) {
  for (size_t offset = start; offset < rom.size() && kMiscTableHeaderBytes <= rom.size() - offset;
       offset += kHeaderAlignment) {
    if (IsHeaderAt(rom, offset)) return offset;
  }
  return std::nullopt;
}

// Flash addresses map by distance from the directory, which lies right behind the header.
class FlashMap {
 public:
  FlashMap(std::span<const uint8_t> rom, size_t directoryOffset, uint32_t directoryAddress)
      : rom_(rom), directoryOffset_(directoryOffset), directoryAddress_(directoryAddress) {}

  std::optional<size_t> OffsetOf(uint32_t address) const {
    const int64_t offset = static_cast<int64_t>(directoryOffset_) + (static_cast<int64_t>(address) - directoryAddress_);
    if (offset < 0 || static_cast<uint64_t>(offset) >= rom_.size()) return std::nullopt;
    return static_cast<size_t>(offset);
  }

 private:
  std::span<const uint8_t> rom_;
  size_t directoryOffset_;
  uint32_t directoryAddress_;
};

std::optional<std::vector<uint8_t>> ReadEntry(std::span<const uint8_t> rom, size_t offset) {
  const std::optional<uint16_t> length = base::ReadU16At(rom, offset);
  if (!length || *length < 2 || *length > rom.size() - offset) return std::nullopt;
  const std::span<const uint8_t> entry = rom.subspan(offset, *length);
  if (!SumsToZero(entry)) return std::nullopt;
  return std::vector<uint8_t>(entry.begin(), entry.end());
}

void ReadDirectory(std::span<const uint8_t> rom, size_t headerOffset, BiosImage& image) {
  const size_t directoryOffset = headerOffset + kMiscTableHeaderBytes;
  const std::optional<uint16_t> count = base::ReadU16At(rom, directoryOffset);
  if (!count || *count < 2 || static_cast<size_t>(*count) * kDirectorySlot > rom.size() - directoryOffset) return;
  if (!SumsToZero(rom.subspan(directoryOffset, static_cast<size_t>(*count) * kDirectorySlot))) return;
  const FlashMap map(rom, directoryOffset, base::ReadU32At(rom, headerOffset + kDirectoryAddressOffset).value_or(0));
  for (size_t slot = 1; slot < *count; ++slot) {
    base::ByteReader reader(rom.subspan(directoryOffset + slot * kDirectorySlot, kDirectorySlot));
    const uint16_t id = reader.U16();
    reader.Skip(2);
    const std::optional<size_t> offset = map.OffsetOf(reader.U32());
    if (id == kPagedEntry || !offset || image.entries.count(id) != 0) continue;
    if (std::optional<std::vector<uint8_t>> entry = ReadEntry(rom, *offset)) image.entries[id] = std::move(*entry);
  }
}

BiosImage ReadMiscTable(std::span<const uint8_t> rom, size_t headerOffset) {
  BiosImage image;
  const std::span<const uint8_t> header = rom.subspan(headerOffset, kMiscTableHeaderBytes);
  std::copy(header.begin(), header.end(), image.miscTableHeader.begin());
  std::copy_n(header.begin() + kBiosIdOffset, image.biosIdBytes.size(), image.biosIdBytes.begin());
  std::copy_n(header.begin() + kVersionOffset, image.version.size(), image.version.begin());
  ReadDirectory(rom, headerOffset, image);
  const auto entry20 = image.entries.find(kBiosInformationEntry);
  if (entry20 != image.entries.end() && entry20->second.size() == kBiosInformationLength) {
    const std::vector<uint8_t>& bytes = entry20->second;
    image.entry20Revision = bytes[3];
    image.build = base::ReadU16At(bytes, 4).value_or(0);
    if (*image.entry20Revision >= 2) image.sVer = base::ReadU16At(bytes, 6).value_or(0);
  }
  return image;
}

}  // namespace

std::string BiosImage::BiosIdText() const {
  const auto end = std::find(biosIdBytes.begin(), biosIdBytes.end(), uint8_t{0});
  return std::string(biosIdBytes.begin(), end);
}

size_t CapsuleHeaderLength(size_t fileLength) {
  const size_t length = fileLength % 0x10000;
  return length >= kMinimumCapsuleHeader && length <= kMaximumCapsuleHeader ? length : 0;
}

std::optional<BiosImage> ReadBiosImage(std::span<const uint8_t> capsule) {
  if (std::optional<std::vector<uint8_t>> rom = DecodeBiosGuardContainer(capsule)) {
    const std::optional<size_t> header = FindHeader(*rom, 0);
    if (header) return ReadMiscTable(*rom, *header);
  }
  // A capsule file's ROM starts behind its header; a capsule that carries more than the ROM (the
  // ME region) may not keep that length, so the ROM start of a plain file is tried as well.
  for (size_t romStart : {CapsuleHeaderLength(capsule.size()), size_t{0}}) {
    if (const std::optional<size_t> header = FindHeader(capsule, romStart)) return ReadMiscTable(capsule, *header);
  }
  return std::nullopt;
}

}  // namespace simulator::bios
