/*
 * Checks ParseBiosImage and its helpers on plain ROMs, BIOS Guard containers and capsule files
 * built by the fixture. The cases cover the capsule header length taken from the file length
 * alone, when a misc table header is accepted, whether the ROM views the input or an owned decoded
 * buffer, and how the ROM length follows from where the end-of-ROM volume ends. The
 * FlashAddressToOffset results show flash addresses mapping to offsets in the whole input, capsule
 * header included.
 */
#include "firmware/image/bios_image.h"

#include <gtest/gtest.h>

#include "firmware/image/misc_table.h"
#include "image_fixture.h"

namespace firmware {
namespace {

using fixture::Bytes;
using fixture::MiscTableLayout;
using fixture::Place;
using fixture::PlaceMiscTable;

TEST(FirmwareImageParse, CapsuleHeaderLengthFromTheFileLength) {
  struct Case {
    size_t length;
    uint32_t headerLength;
  };
  // The expected values are what is left past a whole number of 64 KiB, kept only when that is
  // 0x200 or 0x2000: 0x812001 leaves 0x2001 and 0x8101FF leaves 0x1FF, and both give 0. The
  // zero-filled images never hold a misc header.
  for (const Case c : {Case{0x810200, 0x200}, Case{0x812000, 0x2000}, Case{0x812001, 0}, Case{0x8101FF, 0},
                       Case{0x800000, 0}, Case{0x200, 0x200}}) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(CapsuleHeaderLength(c.length), c.headerLength);
    const Bytes image(c.length, 0);
    const auto parsed = ParseBiosImage(image, nullptr);
    EXPECT_EQ(parsed.capsuleHeaderLength, c.headerLength);
    EXPECT_FALSE(parsed.miscHeader);
  }
}

TEST(FirmwareImageParse, MiscTableHeaderNeedsMagicChecksumAndAlignment) {
  struct Case {
    const char* name;
    size_t headerOffset;
    size_t romLength;
    std::function<void(Bytes&)> damage;
    std::optional<size_t> found;
  };
  // In the magic case byte 3 turns '_' into 'X' and the checksum byte at 127 grows by the same
  // difference, so the byte sum holds and only the magic fails. 0x3F80 plus the 128-byte header
  // ends exactly at 0x4000.
  const std::vector<Case> cases = {
      {"sound", 0x1000, 0x4000, [](Bytes&) {}, 0x1000},
      {"last place that holds 128 bytes", 0x3F80, 0x4000, [](Bytes&) {}, 0x3F80},
      {"checksum off by one", 0x1000, 0x4000, [](Bytes& rom) { rom[0x1000 + 100]++; }, std::nullopt},
      {"magic", 0x1000, 0x4000, [](Bytes& rom) { rom[0x1003] = 'X'; rom[0x1000 + 127] = static_cast<uint8_t>(rom[0x1000 + 127] + ('_' - 'X')); }, std::nullopt},
      {"not 16-byte aligned", 0x1008, 0x4000, [](Bytes&) {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes rom(c.romLength, 0xFF);
    MiscTableLayout layout;
    layout.headerOffset = c.headerOffset;
    Bytes withTable = rom;
    PlaceMiscTable(withTable, layout);
    withTable.resize(c.romLength);  // the directory may fall off the end; the header alone counts here
    c.damage(withTable);
    // FindMiscTableHeader and the full parse must agree in every case.
    EXPECT_EQ(FindMiscTableHeader(withTable), c.found);
    const auto parsed = ParseBiosImage(withTable, nullptr);
    EXPECT_EQ(parsed.miscHeaderOffset, c.found);
  }
}

TEST(FirmwareImageParse, PlainImageIsViewedNotCopied) {
  Bytes rom(0x4000, 0xFF);
  MiscTableLayout layout;
  layout.flashBase = 0xFFFC0000;
  layout.extendedAttribute = 0x0440;
  PlaceMiscTable(rom, layout);
  const auto parsed = ParseBiosImage(rom, nullptr);
  // A plain ROM is viewed in place: same pointer and size, nothing decoded, and romLength stays 0
  // since no end-of-ROM volume is present.
  EXPECT_EQ(parsed.rom.data(), rom.data());
  EXPECT_EQ(parsed.rom.size(), rom.size());
  EXPECT_FALSE(parsed.fromBiosGuard);
  EXPECT_TRUE(parsed.decoded.empty());
  EXPECT_EQ(parsed.capsuleHeaderLength, 0u);
  EXPECT_EQ(parsed.romLength, 0u);
  // The base is flashBase, the flash address the fixture gives offset 0; only [base, base +
  // 0x4000) maps to an offset.
  EXPECT_EQ(parsed.romBaseAddress, 0xFFFC0000u);
  EXPECT_EQ(parsed.FlashAddressToOffset(0xFFFC0000), 0u);
  EXPECT_EQ(parsed.FlashAddressToOffset(0xFFFC3FFF), 0x3FFFu);
  EXPECT_EQ(parsed.FlashAddressToOffset(0xFFFC4000), std::nullopt);
  EXPECT_EQ(parsed.FlashAddressToOffset(0xFFFBFFFF), std::nullopt);
  EXPECT_EQ(ExtendedAttribute(parsed), 0x0440);
}

TEST(FirmwareImageParse, ContainerRomSurvivesAMove) {
  Bytes rom(0x4000, 0xFF);
  PlaceMiscTable(rom, MiscTableLayout{});
  const Bytes container = fixture::MakeBiosGuardContainer("", {{{}, rom}});
  auto parsed = ParseBiosImage(container, nullptr);
  ASSERT_TRUE(parsed.fromBiosGuard);
  // rom views the decoded buffer; after the move it still points at the same bytes, now held by
  // moved.decoded, and the moved-from view is empty.
  const uint8_t* bytes = parsed.decoded.data();
  const ParsedBiosImage moved = std::move(parsed);
  EXPECT_EQ(moved.rom.data(), bytes);
  EXPECT_EQ(moved.rom.data(), moved.decoded.data());
  EXPECT_TRUE(std::equal(moved.rom.begin(), moved.rom.end(), rom.begin(), rom.end()));
  EXPECT_TRUE(parsed.rom.empty());
  EXPECT_EQ(moved.miscHeaderOffset, 0x1000u);
}

// A capsule file: 0x200-byte capsule header, the misc table 0x1000 into the ROM, and the
// end-of-ROM volume of `volumeLength` bytes at ROM offset `volumeOffset`; `fileLength` in all.
Bytes CapsuleWithEndOfRom(size_t volumeOffset, size_t volumeLength, size_t fileLength) {
  Bytes file(fileLength, 0);
  MiscTableLayout layout;
  layout.capsuleHeaderLength = 0x200;
  // The misc header sits at file offset 0x1200, which is 0x1000 into the ROM behind the 0x200-byte
  // capsule header.
  layout.headerOffset = 0x200 + 0x1000;
  PlaceMiscTable(file, layout);
  const Bytes volume = fixture::MakeEndOfRomVolume(volumeLength);
  // These checks confirm that the volume has exactly the length asked for and fits inside the file
  // without growing it.
  EXPECT_EQ(volume.size(), volumeLength);
  Place(file, 0x200 + volumeOffset, volume);
  EXPECT_EQ(file.size(), fileLength);
  return file;
}

TEST(FirmwareImageParse, RomEndsWithTheEndOfRomVolume) {
  struct Case {
    const char* name;
    size_t volumeOffset;
    size_t volumeLength;
    size_t fileLength;
    uint32_t romLength;
  };
  // romLength is where the volume ends inside the ROM: 0xF000 + 0x1000 = 0x10000, or 0x9000 with
  // bytes left behind it. A volume at 0x8010, off a 4 KiB step, is not found, so the length stays
  // 0.
  const std::vector<Case> cases = {
      {"volume ends the file", 0xF000, 0x1000, 0x10200, 0x10000},
      {"ME region behind the ROM", 0x8000, 0x1000, 0x10200, 0x9000},
      {"volume at a 4 KiB step only", 0x8010, 0x1000, 0x10200, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = CapsuleWithEndOfRom(c.volumeOffset, c.volumeLength, c.fileLength);
    const auto parsed = ParseBiosImage(file, nullptr);
    EXPECT_EQ(parsed.capsuleHeaderLength, 0x200u);
    EXPECT_EQ(parsed.romLength, c.romLength);
    EXPECT_EQ(parsed.romBaseAddress, 0xFF000000u);
    // 0xFF000000 maps to 0x200, counted from the file's start, not the ROM's.
    EXPECT_EQ(parsed.FlashAddressToOffset(0xFF000000), 0x200u);
  }
}

TEST(FirmwareImageParse, EndOfRomVolumeNeedsItsMarker) {
  Bytes file = CapsuleWithEndOfRom(0xF000, 0x1000, 0x10200);
  // The marker GUID begins behind the volume header, the 24-byte file header and the four leading
  // body bytes that MakeEndOfRomVolume writes.
  const size_t marker = 0x200 + 0xF000 + fixture::kVolumeHeaderLength + 24 + 4;
  ASSERT_EQ(file[marker], kEndOfRomMarkerGuid[0]);
  file[marker] ^= 1;
  EXPECT_EQ(ParseBiosImage(file, nullptr).romLength, 0u);
}

TEST(FirmwareImageParse, RomLongerThan64MiBIsTakenAsUnknown) {
  for (const size_t romLength : {size_t{0x4000000}, size_t{0x4001000}}) {
    SCOPED_TRACE(romLength);
    // The volume closes a ROM of exactly romLength bytes, and the file is large enough for both.
    // 0x4000000 (64 MiB) is kept; 0x4001000 sets both the length and the base address to 0.
    const Bytes file = CapsuleWithEndOfRom(romLength - 0x1000, 0x1000, 0x200 + 0x4010000);
    const auto parsed = ParseBiosImage(file, nullptr);
    const bool kept = romLength <= 0x4000000;
    EXPECT_EQ(parsed.romLength, kept ? romLength : 0u);
    EXPECT_EQ(parsed.romBaseAddress, kept ? 0xFF000000u : 0u);
  }
}

}  // namespace
}  // namespace firmware
