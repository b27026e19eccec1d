/*
 * Builds the misc table in one buffer: it first works out each entry's 16-byte-aligned offset to
 * size the buffer, then writes the header fields and balances the header, then fills the directory
 * slots with ids and flash addresses and copies each entry in. The entry builders each start from
 * a zeroed buffer holding its length word, set their fields, and balance their own checksum byte
 * last.
 */
#include "misc_table_writer.h"

#include <algorithm>

#include "base/byte_reader.h"

namespace fwimage::detail {
namespace {

constexpr size_t kDirectorySlotSize = 8;
constexpr size_t kEntryAlignment = 16;

void PutText(std::vector<uint8_t>& out, size_t offset, size_t width, const std::string& text) {
  // Texts longer than the width are cut; shorter ones leave the zero bytes behind them.
  std::copy_n(text.begin(), std::min(width, text.size()), out.begin() + static_cast<ptrdiff_t>(offset));
}

void PutLe(std::vector<uint8_t>& out, size_t offset, uint32_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Sets out[begin + at] so that out[begin, begin + count) sums to 0 modulo 256.
void Balance(std::vector<uint8_t>& out, size_t begin, size_t count, size_t at) {
  // Zeroing first keeps the old checksum byte out of the sum.
  out[begin + at] = 0;
  uint8_t sum = 0;
  for (size_t i = begin; i < begin + count; ++i) sum = static_cast<uint8_t>(sum + out[i]);
  // For example a sum of 0x37 gives 0xC9; a sum of 0 wraps to 0.
  out[begin + at] = static_cast<uint8_t>(0x100 - sum);
}

size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

std::vector<uint8_t> StartEntry(size_t length) {
  std::vector<uint8_t> entry(length, 0);
  PutLe(entry, 0, static_cast<uint32_t>(length), 2);
  return entry;
}

}  // namespace

std::vector<uint8_t> WriteMiscTable(const MiscTableLayout& layout, uint32_t headerAddress) {
  // One slot for the count plus one per entry; for example 3 entries give 32 bytes.
  const size_t directorySize = (layout.entries.size() + 1) * kDirectorySlotSize;
  std::vector<size_t> entryOffsets;
  size_t end = kMiscHeaderSize + directorySize;
  for (const MiscEntryLayout& entry : layout.entries) {
    // For example with 2 entries the directory ends at 128 + 24 = 152, so the first entry starts
    // at 160.
    end = AlignUp(end, kEntryAlignment);
    entryOffsets.push_back(end);
    end += entry.bytes.size();
  }
  std::vector<uint8_t> out(end, 0);

  PutText(out, 0, 4, "VOR_");
  PutText(out, 4, 16, layout.biosId);
  const VersionBytes& v = layout.version;
  const std::array<uint8_t, 5> version = {v.major, v.minor, v.level, v.suffix, v.m};
  std::copy(version.begin(), version.end(), out.begin() + 27);
  if (layout.serial) {
    PutText(out, 32, 5, layout.serial->characters);
    PutLe(out, 37, layout.serial->number, 3);
  } else {
    // Without a serial, all 8 bytes of characters and number are 0xFF.
    std::fill_n(out.begin() + 32, 8, 0xFF);
  }
  PutText(out, 40, 12, layout.model);
  // The directory follows the header directly, so its address is the header address plus 128.
  PutLe(out, 52, headerAddress + static_cast<uint32_t>(kMiscHeaderSize), 4);
  PutLe(out, 80, layout.extendedAttribute, 2);
  out[91] = layout.byte91;
  out[92] = layout.byte92;
  out[95] = layout.extendedModelLength;
  PutText(out, 96, 8, layout.modelExtension);
  // Must come after every header field is written, or the header would no longer sum to 0.
  Balance(out, 0, kMiscHeaderSize, kMiscHeaderSize - 1);

  const size_t directory = kMiscHeaderSize;
  // The count includes the count's own slot, so no entries give 1.
  PutLe(out, directory, static_cast<uint32_t>(layout.entries.size() + 1), 2);
  for (size_t i = 0; i < layout.entries.size(); ++i) {
    const size_t slot = directory + (i + 1) * kDirectorySlotSize;
    PutLe(out, slot, layout.entries[i].id, 2);
    PutLe(out, slot + 4, headerAddress + static_cast<uint32_t>(entryOffsets[i]), 4);
    std::copy(layout.entries[i].bytes.begin(), layout.entries[i].bytes.end(),
              out.begin() + static_cast<ptrdiff_t>(entryOffsets[i]));
  }
  // Balanced only after every slot is written, at byte 2 of the directory, over all N x 8 bytes.
  Balance(out, directory, directorySize, 2);
  return out;
}

std::vector<uint8_t> BuildBiosInformationEntry(const BiosInformation& info) {
  std::vector<uint8_t> entry = StartEntry(32);
  entry[3] = info.revision;
  PutLe(entry, 4, info.build, 2);
  PutLe(entry, 6, info.sver, 2);
  PutLe(entry, 8, info.interfaceMajor, 2);
  PutLe(entry, 10, info.interfaceMinor, 2);
  entry[12] = info.updatable ? 1 : 0;
  Balance(entry, 0, entry.size(), 2);
  return entry;
}

std::vector<uint8_t> BuildNvramHashEntry(const std::array<uint8_t, 32>& hash, uint8_t flags, uint16_t length) {
  // A length below 40 still gives a 40-byte entry.
  std::vector<uint8_t> entry = StartEntry(std::max<size_t>(length, 40));
  entry[5] = flags;
  std::copy(hash.begin(), hash.end(), entry.begin() + 8);
  Balance(entry, 0, entry.size(), 7);
  return entry;
}

std::vector<uint8_t> BuildSiev2Entry(uint8_t value) {
  std::vector<uint8_t> entry = StartEntry(4);
  entry[2] = value;
  Balance(entry, 0, entry.size(), 3);
  return entry;
}

}  // namespace fwimage::detail
