/*
 * Builds in memory the byte images the simulated BIOS tests upload: a ROM with a 128-byte misc
 * table header and an entry directory, capsule-file and BIOS Guard wrappers around such a ROM, and
 * the EC, battery and USB-PD records. BuildRom combines MiscTableHeader, Entry20 and the caller's
 * entries, placing each entry 16-byte aligned and pointing to it from the directory. Every
 * checksummed structure is finished with FixChecksum after its bytes are set. Put writes only what
 * fits, so undersized images are possible; PutLe does no bounds check.
 */
#include "capsule_writer.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "base/byte_reader.h"

namespace simulator::bios::testing {
namespace {

// Writes what fits: some images are cut short on purpose.
void Put(Bytes& bytes, size_t offset, std::span<const uint8_t> data) {
  // An offset past the end writes nothing, and a partly fitting span is truncated rather than
  // grown.
  if (offset >= bytes.size()) return;
  const size_t fitting = std::min(data.size(), bytes.size() - offset);
  std::copy_n(data.begin(), fitting, bytes.begin() + static_cast<ptrdiff_t>(offset));
}

void PutText(Bytes& bytes, size_t offset, const std::string& text) {
  Put(bytes, offset, Bytes(text.begin(), text.end()));
}

// Unlike Put this has no bounds check, so offset + width must lie within `bytes`.
void PutLe(Bytes& bytes, size_t offset, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Append(Bytes& out, std::span<const uint8_t> data) { out.insert(out.end(), data.begin(), data.end()); }

Bytes Record(std::string_view magic, uint32_t kind, uint32_t length) {
  // The 16-byte header holds the magic, kind, a zero word and the total length. The body is filled
  // with 0x5A.
  Bytes record(length, 0x5A);
  PutText(record, 0, std::string(magic));
  PutLe(record, 4, kind, 4);
  PutLe(record, 8, 0, 4);
  PutLe(record, 12, length, 4);
  return record;
}

}  // namespace

void FixChecksum(Bytes& bytes, size_t checksumOffset) {
  bytes[checksumOffset] = 0;
  // The checksum byte is zeroed before summing, so its old value never counts. Example: if the
  // other bytes sum to 0x18 modulo 256, the byte becomes 0xE8 and the total wraps to 0.
  const uint8_t sum = std::accumulate(bytes.begin(), bytes.end(), uint8_t{0},
                                      [](uint8_t s, uint8_t b) { return static_cast<uint8_t>(s + b); });
  bytes[checksumOffset] = static_cast<uint8_t>(0x100 - sum);
}

Bytes Entry20(uint8_t revision, uint16_t build, uint16_t sVer) {
  Bytes entry(32, 0);
  // The entry length is 32 at offset 0 and the revision is at byte 3. The checksum goes at byte 2,
  // once every field is written.
  PutLe(entry, 0, 32, 2);
  entry[3] = revision;
  PutLe(entry, 4, build, 2);
  PutLe(entry, 6, sVer, 2);
  PutLe(entry, 8, 1, 2);  // capsule I/F 1.0
  PutLe(entry, 10, 0, 2);
  entry[12] = 1;  // updatable
  FixChecksum(entry, 2);
  return entry;
}

Bytes Entry30() {
  Bytes entry(40, 0);
  PutLe(entry, 0, 0x28, 2);
  // Byte 7 balances the length 0x28 and the hash bytes 0xA0 to 0xBF, which sum to 0xF0 modulo 256:
  // 0x28 + 0xF0 + 0xE8 wraps to 0.
  entry[7] = 0xE8;
  for (size_t i = 0; i < 32; ++i) entry[8 + i] = static_cast<uint8_t>(0xA0 + i);
  return entry;
}

Bytes MiscTableHeader(const RomLayout& layout) {
  Bytes header(128, 0);
  PutText(header, 0, "VOR_");
  PutText(header, 4, layout.biosId);
  Put(header, 27, layout.version);
  PutText(header, 32, layout.serialCharacters);
  PutLe(header, 37, layout.serialNumber, 3);
  PutText(header, 40, layout.model);
  // Points just past the header at the directory. With the defaults this is 0xFF000000 + 0x1000 +
  // 128 = 0xFF001080.
  PutLe(header, 52, layout.romBase + layout.headerOffset + 128, 4);
  PutLe(header, 80, layout.extendedAttribute, 2);
  FixChecksum(header, 127);
  return header;
}

Bytes BuildRom(const RomLayout& layout) {
  Bytes rom(layout.romSize, 0xFF);
  std::map<uint16_t, Bytes> entries = layout.entries;
  // emplace does not replace an entry 20 the caller supplied.
  entries.emplace(20, Entry20(layout.entry20Revision, layout.build, layout.sVer));
  Put(rom, layout.headerOffset, MiscTableHeader(layout));

  // Directory: slot 0 holds the count (and its checksum byte at 2), then (id, 0, address).
  Bytes directory(8 * (entries.size() + 1), 0);
  // The count includes slot 0 itself, so two entries give 3.
  PutLe(directory, 0, entries.size() + 1, 2);
  size_t slot = 1;
  size_t place = layout.entriesOffset;
  for (const auto& [id, bytes] : entries) {
    PutLe(directory, 8 * slot, id, 2);
    PutLe(directory, 8 * slot + 4, layout.romBase + place, 4);
    Put(rom, place, bytes);
    // Advances to the next 16-byte boundary; a 40-byte entry takes 48 bytes.
    place += (bytes.size() + 15) / 16 * 16;
    ++slot;
  }
  FixChecksum(directory, 2);
  // Written after the loop so the directory's checksum covers every slot. It lies right behind the
  // header, matching the pointer at header offset 52.
  Put(rom, layout.headerOffset + 128, directory);
  return rom;
}

Bytes WrapCapsuleFile(const Bytes& rom, size_t headerLength, size_t trailing) {
  Bytes file(headerLength, 0x11);
  Append(file, rom);
  file.resize(file.size() + trailing, 0x22);
  return file;
}

Bytes WrapBiosGuard(const Bytes& rom, size_t pieces, bool spsb) {
  const std::string text = spsb ? "BIOS Guard/SPSB" : "BIOS Guard";
  // The fixed 17 bytes come before the text, so "BIOS Guard" gives a 27-byte header whose length
  // is also stored in its first word.
  const size_t headerLength = 17 + text.size();
  Bytes file(headerLength, 0);
  PutLe(file, 0, headerLength, 4);
  PutText(file, 8, "_AMIPFAT");
  PutText(file, 17, text);
  auto addRecord = [&](std::span<const uint8_t> data, size_t scriptLength) {
    Bytes record(48 + scriptLength, 0);
    PutLe(record, 28, scriptLength, 4);
    PutLe(record, 32, data.size(), 4);
    std::fill(record.begin() + 48, record.end(), 0x5C);  // script
    Append(file, record);
    Append(file, data);
    file.resize(file.size() + 524, 0x5E);  // signature block
  };
  if (spsb) addRecord(Bytes(0x100, 0xEE), 16);
  // Rounds up so that `pieces` records cover the ROM. A 0x10000-byte ROM in 3 pieces gives 0x5556,
  // 0x5556 and 0x5554 bytes.
  const size_t pieceSize = (rom.size() + pieces - 1) / pieces;
  for (size_t start = 0; start < rom.size(); start += pieceSize) {
    // Script lengths of 8 plus start modulo 7 vary between records, so a reader cannot assume a
    // fixed stride.
    addRecord(std::span<const uint8_t>(rom).subspan(start, std::min(pieceSize, rom.size() - start)), 8 + start % 7);
  }
  Bytes end(48, 0);
  // A record with a script length of 0xFFFFFFFF ends the container.
  PutLe(end, 28, 0xFFFFFFFF, 4);
  Append(file, end);
  return file;
}

Bytes AmiEcImage(size_t size, uint8_t id, const VersionBytes& version, size_t markerOffset, bool baseEcMark) {
  Bytes image(size, 0xFF);
  PutText(image, markerOffset, "$AMIEC");
  Put(image, markerOffset + 6, std::array<uint8_t, 1>{id});
  Put(image, markerOffset + 7, version);
  // Byte 4092 is only written when the image is larger than 4092 bytes; smaller images keep 0xFF
  // there.
  if (size > 4092) image[4092] = static_cast<uint8_t>(baseEcMark ? 0x02 : 0x00);
  return image;
}

Bytes BatteryRecords(const std::vector<BatteryRecordFields>& records) {
  Bytes image;
  for (const BatteryRecordFields& layout : records) {
    Bytes record = Record("ZBFW", layout.target, layout.length);
    for (size_t i = 0; i < 4; ++i) PutLe(record, 16 + 2 * i, layout.version[i], 2);
    Append(image, record);
  }
  return image;
}

Bytes EspiEcRecord(uint8_t id, const VersionBytes& version) {
  Bytes record = Record("ZECF", 3, 272);
  record[16] = id;
  Put(record, 17, version);
  return record;
}

Bytes UsbPdRecord(uint32_t kind, uint64_t value) {
  Bytes record = Record("ZPDF", kind, 288);
  PutLe(record, 16, value, 8);
  return record;
}

}  // namespace simulator::bios::testing
