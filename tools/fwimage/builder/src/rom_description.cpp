/*
 * Reads a ROM description and composes the ROM bytes. The misc table, the volumes and the
 * end-of-ROM volume become items with offsets. A cursor places each volume that has no offset
 * after the item before it. CheckPlacement then verifies that every item fits and none overlap.
 * The misc table is rewritten once the base address is known, and Compose lays the items out in
 * offset order with the fill pattern in every gap.
 */
#include "rom_description.h"

#include <algorithm>
#include <optional>

#include "build_failure.h"
#include "misc_description.h"
#include "volume_description.h"

namespace fwimage::detail {
namespace {

constexpr size_t kScanAlignment = 16;
constexpr size_t kVolumeAlignment = 0x1000;
constexpr size_t kEndOfRomAlignment = 0x1000;
constexpr uint64_t kFourGiB = 0x100000000ull;

struct Item {
  std::string what;
  size_t offset;
  std::vector<uint8_t> bytes;
};

// Rounds up to a multiple, e.g. AlignUp(0x1234, 0x1000) = 0x2000; 0 stays 0.
size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// A base address at which the BIOS Guard trimming rule, (length mod 0x10000) - (directory
// address) + 128, comes out as the whole ROM: the ROM is mapped to end `headerOffset` bytes
// below 4 GiB (at 4 GiB exactly when the misc table starts the ROM).
uint32_t DefaultBaseAddress(size_t romSize, size_t headerOffset) {
  // Wraps in size_t, then truncates to 32 bits. For romSize 0x800000 and headerOffset 0 this gives
  // 0xFF800000, i.e. 4 GiB minus the ROM size. With headerOffset 0x100 it gives 0xFF7FFF00.
  return static_cast<uint32_t>(romSize % 0x10000 - headerOffset - romSize);
}

void CheckPlacement(const std::vector<Item>& items, size_t romSize) {
  for (const Item& item : items) {
    // Compares the size against romSize − offset, which avoids overflowing offset + size.
    if (item.offset > romSize || item.bytes.size() > romSize - item.offset) {
      throw BuildFailure(item.what + ": " + Hex(item.bytes.size()) + " bytes at offset " + Hex(item.offset) +
                         " do not fit in the ROM of " + Hex(romSize) + " bytes");
    }
  }
  std::vector<const Item*> sorted;
  for (const Item& item : items) sorted.push_back(&item);
  std::sort(sorted.begin(), sorted.end(), [](const Item* a, const Item* b) { return a->offset < b->offset; });
  for (size_t i = 1; i < sorted.size(); ++i) {
    // After sorting by offset, only neighbours need checking. Items that merely touch, where one
    // ends exactly where the next starts, pass.
    if (sorted[i - 1]->offset + sorted[i - 1]->bytes.size() > sorted[i]->offset) {
      throw BuildFailure(sorted[i]->what + ": offset " + Hex(sorted[i]->offset) + " overlaps " + sorted[i - 1]->what +
                         " (" + Hex(sorted[i - 1]->offset) + ".." +
                         Hex(sorted[i - 1]->offset + sorted[i - 1]->bytes.size()) + ")");
    }
  }
}

void CheckAligned(const Item& item, size_t position, size_t alignment, const std::string& where) {
  if (position % alignment != 0) {
    throw BuildFailure(item.what + ": offset " + Hex(item.offset) + " puts it at " + Hex(position) + " " + where +
                       ", not a multiple of " + Hex(alignment));
  }
}

// Expects CheckPlacement to have passed, so each gap size item->offset − rom.size() is not
// negative. Every gap and the tail, even an empty one, take the next seed in offset order.
std::vector<uint8_t> Compose(const std::vector<Item>& items, size_t romSize, Pattern fill, BuildContext& context) {
  std::vector<const Item*> sorted;
  for (const Item& item : items) sorted.push_back(&item);
  std::sort(sorted.begin(), sorted.end(), [](const Item* a, const Item* b) { return a->offset < b->offset; });
  std::vector<uint8_t> rom;
  rom.reserve(romSize);
  for (const Item* item : sorted) {
    AppendPattern(rom, fill, item->offset - rom.size(), context.seeds.Next());
    rom.insert(rom.end(), item->bytes.begin(), item->bytes.end());
  }
  AppendPattern(rom, fill, romSize - rom.size(), context.seeds.Next());
  return rom;
}

}  // namespace

BuiltRom ReadRom(const Json& node, const std::string& path, size_t scanStart, BuildContext& context) {
  Fields fields(node, path);
  const size_t romSize = static_cast<size_t>(fields.Number("size", kMaxContentSize));
  // The size must be nonzero and 16-byte aligned.
  if (romSize == 0 || romSize % kScanAlignment != 0) fields.Fail("size", Hex(romSize) + " is not a nonzero multiple of 0x10");
  const auto fill = PatternFromName(fields.TextOr("fill", "erased"));
  if (!fill) fields.Fail("fill", "expected one of " + std::string(PatternNames()));

  BuiltRom built;
  std::vector<Item> items;
  std::optional<MiscTablePlacement> misc;
  size_t cursor = 0;  // where the next volume without an offset may start
  if (const Json* miscNode = fields.Optional("misc_table")) {
    misc = ReadMiscTable(*miscNode, fields.PathOf("misc_table"));
    built.biosId = misc->layout.biosId;
    // Written with base address 0 only to get its size for placement. It is rewritten with its
    // real address after base_address is read.
    items.push_back({fields.PathOf("misc_table"), misc->offset, WriteMiscTable(misc->layout, 0)});
    // Alignment counts from the start of the scanned bytes, hence scanStart is added.
    CheckAligned(items.back(), scanStart + misc->offset, kScanAlignment, "in the scanned bytes");
    cursor = misc->offset + items.back().bytes.size();
  }
  if (const Json* volumes = fields.Optional("volumes")) {
    const std::string volumesPath = fields.PathOf("volumes");
    RequireArray(*volumes, volumesPath);
    for (size_t i = 0; i < volumes->size(); ++i) {
      VolumePlacement volume = ReadVolume((*volumes)[i], ElementPath(volumesPath, i), context);
      // A volume without an offset starts at the next 4 KiB boundary after the previous item. For
      // example, a cursor of 0x2345 gives 0x3000. Explicit offsets need only the 16-byte scan
      // alignment.
      const size_t offset = volume.offset.value_or(AlignUp(cursor, kVolumeAlignment));
      items.push_back({ElementPath(volumesPath, i), offset, std::move(volume.bytes)});
      CheckAligned(items.back(), scanStart + offset, kScanAlignment, "in the scanned bytes");
      // The cursor follows the last volume read, even one whose explicit offset lies before
      // earlier items.
      cursor = offset + items.back().bytes.size();
    }
  }
  if (const Json* endNode = fields.Optional("end_volume")) {
    VolumePlacement volume = ReadEndOfRomVolume(*endNode, fields.PathOf("end_volume"));
    // Checked first so that the default offset below cannot wrap.
    if (volume.bytes.size() > romSize) fields.Fail("end_volume", "larger than the ROM");
    // By default the end volume ends flush with the ROM.
    const size_t offset = volume.offset.value_or(romSize - volume.bytes.size());
    items.push_back({fields.PathOf("end_volume"), offset, std::move(volume.bytes)});
    // Unlike the items above, this alignment counts from the ROM start, not from scanStart.
    CheckAligned(items.back(), offset, kEndOfRomAlignment, "from the ROM start");
  }
  // Without a misc table, the default maps the ROM to end exactly at 4 GiB.
  const uint32_t base = static_cast<uint32_t>(fields.NumberOr(
      "base_address", misc ? DefaultBaseAddress(romSize, misc->offset) : kFourGiB - romSize, UINT32_MAX));
  fields.Finish();

  CheckPlacement(items, romSize);
  // The misc table is items.front() because it was pushed first. It gets its flash address, which
  // is the base plus its offset.
  if (misc) items.front().bytes = WriteMiscTable(misc->layout, base + static_cast<uint32_t>(misc->offset));
  built.bytes = Compose(items, romSize, *fill, context);
  return built;
}

}  // namespace fwimage::detail
