/*
 * Builds test images byte by byte: little-endian writers on top of Place, an 8-bit checksum fixer,
 * BIOS Guard containers, firmware volumes with file headers, the end-of-ROM volume, misc table
 * entries and the table itself, NVAR records and NVRAM stores. Place grows the buffer as needed,
 * so builders can write at any offset, and a later write overwrites an earlier one. Each checksum
 * is set only after every byte it covers is final, so bytes changed afterwards need the checksum
 * fixed again, as the magic case in the misc table test does by hand.
 */
#include "image_fixture.h"

#include <algorithm>

#include "base/byte_reader.h"

namespace firmware::fixture {

Bytes Ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

void Place(Bytes& image, size_t offset, const Bytes& piece, uint8_t fill) {
  // Any gap before offset is filled with `fill`; bytes already in the range are overwritten.
  if (image.size() < offset + piece.size()) image.resize(offset + piece.size(), fill);
  std::copy(piece.begin(), piece.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
}

void PutU16(Bytes& image, size_t offset, uint16_t value) {
  Place(image, offset, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
}

void PutU32(Bytes& image, size_t offset, uint32_t value) {
  Place(image, offset,
        {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
         static_cast<uint8_t>(value >> 24)});
}

// The checksum byte is zeroed before summing so its old value isn't counted, then set so the range
// sums to 0 mod 256. Example: a sum of 0x1F3 gives 0x100 - 0xF3 = 0x0D; a sum ending in 0x00 gives
// 0x100, stored as 0.
void FixChecksum(Bytes& bytes, size_t begin, size_t length, size_t checksumOffset) {
  bytes[checksumOffset] = 0;
  unsigned sum = 0;
  for (size_t i = begin; i < begin + length; ++i) sum += bytes[i];
  bytes[checksumOffset] = static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

// Layout: header length (17 + text + 1), a zero word, _AMIPFAT, a zero byte, then the text and its
// terminator, so the header length is the first record's offset. Each record is a 48-byte header
// with the script length at 28 and the data length at 32, then the script, the data and 524 bytes
// of 0x5A. The end marker is a bare 48-byte header whose script length is 0xFFFFFFFF.
Bytes MakeBiosGuardContainer(std::string_view headerText, const std::vector<ContainerRecord>& records, bool endMarker) {
  Bytes out;
  base::ByteWriter w(out);
  w.U32(static_cast<uint32_t>(17 + headerText.size() + 1));
  w.U32(0);
  w.Bytes(Ascii("_AMIPFAT"));
  w.U8(0);
  w.Bytes(Ascii(headerText));
  w.U8(0);
  for (const auto& record : records) {
    const size_t start = out.size();
    w.Fill(0, 48);
    // The lengths are patched into the zeros just written, relative to the record's start.
    PutU32(out, start + 28, static_cast<uint32_t>(record.script.size()));
    PutU32(out, start + 32, static_cast<uint32_t>(record.data.size()));
    w.Bytes(record.script);
    w.Bytes(record.data);
    w.Fill(0x5A, 524);
  }
  if (endMarker) {
    const size_t start = out.size();
    w.Fill(0, 48);
    PutU32(out, start + 28, 0xFFFFFFFF);
  }
  return out;
}

// The header is kVolumeHeaderLength zero bytes with the file-system GUID at 16, the 64-bit length
// at 32, _FVH at 40 and the header length at 48. Each file starts on an 8-byte step padded with
// 0xFF; its header has the GUID at 0, type 0x01 at 18 and a size that counts the header, held in
// 24 bits at 20 or, for large files, flagged by 0x01 at 19 and held in 32 bits at 24.
Bytes MakeFirmwareVolume(const base::Guid& fileSystem, const std::vector<FileLayout>& files, size_t minimumLength) {
  Bytes out(kVolumeHeaderLength, 0);
  Place(out, 16, Bytes(fileSystem.begin(), fileSystem.end()));
  Place(out, 40, Ascii("_FVH"));
  PutU16(out, 48, static_cast<uint16_t>(kVolumeHeaderLength));
  for (const auto& file : files) {
    while (out.size() % 8) out.push_back(0xFF);
    const size_t headerLength = file.large ? 28 : 24;
    const size_t size = headerLength + file.body.size();
    Bytes header(headerLength, 0);
    std::copy(file.guid.begin(), file.guid.end(), header.begin());
    header[18] = 0x01;  // raw file
    if (file.large) {
      header[19] = 0x01;
      PutU32(header, 24, static_cast<uint32_t>(size));
    } else {
      header[20] = static_cast<uint8_t>(size);
      header[21] = static_cast<uint8_t>(size >> 8);
      header[22] = static_cast<uint8_t>(size >> 16);
    }
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), file.body.begin(), file.body.end());
  }
  while (out.size() % 16 || out.size() < minimumLength) out.push_back(0xFF);
  // The length goes in last, after padding to 16 bytes and to minimumLength has changed the size.
  Bytes length(8, 0);
  for (size_t i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(static_cast<uint64_t>(out.size()) >> (8 * i));
  Place(out, 32, length);
  return out;
}

Bytes MakeEndOfRomVolume(size_t minimumLength) {
  // Four leading bytes put the marker GUID at body offset 4.
  Bytes body = {1, 2, 3, 4};
  body.insert(body.end(), kEndOfRomMarkerGuid.begin(), kEndOfRomMarkerGuid.end());
  return MakeFirmwareVolume(kFirmwareFileSystem2Guid, {{kEndOfRomVolumeFileGuid, body}}, minimumLength);
}

Bytes MakeEntry(uint16_t length) {
  Bytes entry(length, 0);
  PutU16(entry, 0, length);
  // The checksum is the entry's last byte.
  FixChecksum(entry, 0, length, length - 1u);
  return entry;
}

Bytes MakeEntry20(uint8_t revision, uint16_t sver, uint16_t major, uint16_t minor, uint8_t flags12) {
  // 32 bytes: length at 0, revision at 3, build at 4, sver at 6, major at 8, minor at 10, flags at
  // 12, checksum at 31.
  Bytes entry(32, 0);
  PutU16(entry, 0, 32);
  entry[3] = revision;
  PutU16(entry, 4, 0x0000);  // build
  PutU16(entry, 6, sver);
  PutU16(entry, 8, major);
  PutU16(entry, 10, minor);
  entry[12] = flags12;
  FixChecksum(entry, 0, 32, 31);
  return entry;
}

Bytes MakeEntry30(uint8_t flags5, uint8_t firstHashByte, uint16_t length) {
  Bytes entry(length, 0);
  PutU16(entry, 0, length);
  entry[5] = flags5;
  // Up to 32 counting hash bytes from offset 8, cut short by a smaller length and wrapping past
  // 0xFF; the checksum at 7 is taken last, over the whole entry.
  for (size_t i = 0; i < 32 && 8 + i < length; ++i) entry[8 + i] = static_cast<uint8_t>(firstHashByte + i);
  FixChecksum(entry, 0, length, 7);
  return entry;
}

Bytes MakeEntry31(uint8_t value) {
  Bytes entry(4, 0);
  PutU16(entry, 0, 4);
  entry[2] = value;
  FixChecksum(entry, 0, 4, 3);
  return entry;
}

size_t PlaceMiscTable(Bytes& rom, const MiscTableLayout& layout) {
  // Turns a file offset into a flash address by dropping the capsule header and adding flashBase,
  // truncated to 32 bits.
  const auto flash = [&](size_t offset) {
    return static_cast<uint32_t>(layout.flashBase + (offset - layout.capsuleHeaderLength));
  };
  // The directory follows the 128-byte header, with one 8-byte slot per entry plus slot 0, which
  // holds the count and the directory checksum at 7.
  const size_t directory = layout.headerOffset + 128;
  const size_t count = layout.entries.size() + 1;

  Bytes header(128, 0);
  Place(header, 0, Ascii("VOR_"));
  PutU32(header, 52, flash(directory));
  PutU16(header, 80, layout.extendedAttribute);
  FixChecksum(header, 0, 128, 127);
  Place(rom, layout.headerOffset, header);

  Bytes slots(count * 8, 0);
  PutU16(slots, 0, static_cast<uint16_t>(count));
  // Entries start on 16-byte steps behind the directory. Example: a header at 0x1000 with one
  // entry puts the directory at 0x1080, 16 bytes long, and the entry at 0x1090.
  size_t entryOffset = (directory + slots.size() + 15) & ~size_t{15};
  for (size_t i = 0; i < layout.entries.size(); ++i) {
    PutU16(slots, 8 * (i + 1), layout.entries[i].id);
    PutU32(slots, 8 * (i + 1) + 4, flash(entryOffset));
    Place(rom, entryOffset, layout.entries[i].bytes);
    entryOffset = (entryOffset + layout.entries[i].bytes.size() + 15) & ~size_t{15};
  }
  // Only now does every slot hold its id and flash address, so the directory checksum can be
  // taken.
  FixChecksum(slots, 0, slots.size(), 7);
  Place(rom, directory, slots);
  return directory;
}

Bytes MakeNvar(const NvarLayout& layout) {
  // Bit 0x08 marks data only, 0x04 a GUID instead of a slot byte, 0x10 trailing extended flags;
  // bit 0x02 from the given attributes picks one-byte name characters.
  uint8_t attributes = layout.attributes;
  if (layout.dataOnly) attributes |= 0x08;
  if (layout.guid && !layout.dataOnly) attributes |= 0x04;
  if (layout.extendedFlags) attributes |= 0x10;

  Bytes out = Ascii("NVAR");
  base::ByteWriter w(out);
  w.U16(0);  // size, patched below
  w.U24(layout.next);
  w.U8(attributes);
  // A data-only record carries no GUID, slot or name.
  if (!layout.dataOnly) {
    if (layout.guid) {
      w.Bytes(*layout.guid);
    } else {
      w.U8(layout.slot);
    }
    for (char16_t c : layout.name) {
      if (attributes & 0x02) {
        w.U8(static_cast<uint8_t>(c));
      } else {
        w.U16(c);
      }
    }
    // The name ends in a terminator as wide as its characters.
    if (attributes & 0x02) {
      w.U8(0);
    } else {
      w.U16(0);
    }
  }
  w.Bytes(layout.data);
  size_t checksumAt = 0;
  if (layout.extendedFlags) {
    const bool checksum = (*layout.extendedFlags & 0x01) != 0;
    w.U8(*layout.extendedFlags);
    if (checksum) {
      checksumAt = out.size();
      w.U8(0);
    }
    // The trailer length counts the flags byte, the optional checksum byte and these two bytes.
    w.U16(static_cast<uint16_t>(checksum ? 4 : 3));
  }
  // The size is patched before the checksum because its two bytes are part of the sum.
  PutU16(out, 4, static_cast<uint16_t>(out.size()));
  if (checksumAt) {
    // The sum covers the size (4 and 5), the attributes (9) and every byte from 10 on, leaving out
    // the magic and the next field; the checksum byte is still 0 while summed. badChecksum makes
    // the total 1 instead of 0 mod 256.
    unsigned sum = out[4] + out[5] + out[9];
    for (size_t i = 10; i < out.size(); ++i) sum += out[i];
    out[checksumAt] = static_cast<uint8_t>(0x100 - (sum & 0xFF) + (layout.badChecksum ? 1 : 0));
  }
  return out;
}

Bytes MakeNvramStore(const std::vector<Bytes>& records, const std::vector<base::Guid>& slots, size_t freeSpace) {
  Bytes out;
  for (const auto& record : records) out.insert(out.end(), record.begin(), record.end());
  out.insert(out.end(), freeSpace, 0xFF);
  // Slot GUIDs go in reverse order, so slots[0] ends the store.
  for (size_t i = slots.size(); i-- > 0;) out.insert(out.end(), slots[i].begin(), slots[i].end());
  return out;
}

}  // namespace firmware::fixture
