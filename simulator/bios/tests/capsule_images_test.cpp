// The BIOS's own reading of capsules, on images of every shape made by the test writer.
#include <gtest/gtest.h>

#include "capsule_writer.h"
#include "simulator/bios/capsule_images.h"

namespace simulator::bios::testing {
namespace {

// The layout every shape below wraps. It sets a nonzero build and sVer, so a test that reads them
// back as 0 shows the field was dropped. It also sets an entry 30, so entries other than entry 20
// are exercised.
RomLayout Successor() {
  RomLayout layout;
  layout.build = 0x0123;
  layout.sVer = 0x0002;
  layout.entries[30] = Entry30();
  return layout;
}

// Checks every field ReadBiosImage fills against the Successor layout. The misc table header is
// compared with the one MiscTableHeader derives from the same layout, so any wrapper that shifts
// or alters the ROM bytes fails here. The ASSERT returns from this helper on an empty optional, so
// the dereferences below never run on nothing.
void ExpectSuccessor(const std::optional<BiosImage>& image) {
  ASSERT_TRUE(image.has_value());
  // The id text and version are not set by Successor, so these are the values a fresh RomLayout
  // carries.
  EXPECT_EQ(image->BiosIdText(), "KVLU14A1");
  EXPECT_EQ(image->version, (VersionBytes{1, 0x00, 0x11, 0, 0}));
  EXPECT_EQ(image->build, 0x0123);
  EXPECT_EQ(image->sVer, 0x0002);
  EXPECT_EQ(image->entry20Revision, 4);
  EXPECT_EQ(image->entries.at(30), Entry30());
  EXPECT_EQ(Bytes(image->miscTableHeader.begin(), image->miscTableHeader.end()), MiscTableHeader(Successor()));
}

// One way of packaging a ROM: a name that becomes the test's suffix, and a function turning the
// raw ROM bytes into the file the BIOS is handed.
struct Shape {
  const char* name;
  Bytes (*make)(const Bytes& rom);
};

class BiosImageShapes : public ::testing::TestWithParam<Shape> {};

// Every shape must give the same identity as the bare ROM, so the reader has to find the ROM
// inside each wrapper.
TEST_P(BiosImageShapes, IdentityComesFromTheMiscTable) { ExpectSuccessor(ReadBiosImage(GetParam().make(BuildRom(Successor())))); }

// The capsule cases vary WrapCapsuleFile's second argument from 0x200 to 0x2000, the two lengths
// CapsuleHeaderLength accepts below, with 0x800 between them. The BIOS Guard cases vary
// WrapBiosGuard's second argument, and one of them adds an SPSB record. The last lambda makes each
// case's name the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BiosImageShapes,
    ::testing::Values(Shape{"PlainRom", [](const Bytes& rom) { return rom; }},
                      Shape{"CapsuleFile", [](const Bytes& rom) { return WrapCapsuleFile(rom, 0x800); }},
                      Shape{"CapsuleFileOfLargestHeader", [](const Bytes& rom) { return WrapCapsuleFile(rom, 0x2000); }},
                      // An ME region behind the ROM that breaks the header-length rule.
                      Shape{"CapsuleFileWithMe", [](const Bytes& rom) { return WrapCapsuleFile(rom, 0x200, 0x1234); }},
                      Shape{"BiosGuardContainer", [](const Bytes& rom) { return WrapBiosGuard(rom, 5); }},
                      Shape{"BiosGuardWithSpsb", [](const Bytes& rom) { return WrapBiosGuard(rom, 3, true); }}),
    [](const ::testing::TestParamInfo<Shape>& caseInfo) { return std::string(caseInfo.param.name); });

// The two accepted results, 0x200 and 0x2000, are the ends of the range 512 to 8192. The inputs
// whose expected result would fall just outside either end, 0x2001 and 0x1FF, give 0, as does
// 0x800000.
TEST(CapsuleHeaderLength, OnlyBetween512And8192) {
  EXPECT_EQ(CapsuleHeaderLength(0x810200), 0x200u);
  EXPECT_EQ(CapsuleHeaderLength(0x812000), 0x2000u);
  EXPECT_EQ(CapsuleHeaderLength(0x812001), 0u);
  EXPECT_EQ(CapsuleHeaderLength(0x8101FF), 0u);
  EXPECT_EQ(CapsuleHeaderLength(0x800000), 0u);
}

// The decoder must give back the exact ROM, byte for byte, whether or not an SPSB record is among
// the records it joins.
TEST(BiosGuardContainer, JoinsTheRecordsAndSkipsTheSpsbRecord) {
  const Bytes rom = BuildRom(Successor());
  EXPECT_EQ(DecodeBiosGuardContainer(WrapBiosGuard(rom, 4)), rom);
  EXPECT_EQ(DecodeBiosGuardContainer(WrapBiosGuard(rom, 2, true)), rom);
}

// Each copy damages one byte of a good container. All four, and a buffer of 17 zero bytes, must
// decode to nothing rather than to part of a ROM.
TEST(BiosGuardContainer, DamageGivesNothing) {
  const Bytes good = WrapBiosGuard(BuildRom(Successor()), 2);
  Bytes badMagic = good;
  badMagic[8] = '-';
  Bytes headerBeyondFile = good;
  // Each patch writes 0x7F into byte 3 of a field, so the part that field describes runs past the
  // end of the file.
  headerBeyondFile[3] = 0x7F;
  Bytes scriptBeyondFile = good;
  // good[0] is used as the offset of the first record. The script and data fields patched below
  // sit 28 and 32 bytes into that record.
  const size_t firstRecord = good[0];
  scriptBeyondFile[firstRecord + 28 + 3] = 0x7F;
  Bytes dataBeyondFile = good;
  dataBeyondFile[firstRecord + 32 + 3] = 0x7F;
  for (const Bytes* damaged : {&badMagic, &headerBeyondFile, &scriptBeyondFile, &dataBeyondFile}) {
    EXPECT_FALSE(DecodeBiosGuardContainer(*damaged).has_value());
  }
  EXPECT_FALSE(DecodeBiosGuardContainer(Bytes(17, 0)).has_value());
}

// Damage is graded. A bad header checksum or a shifted ROM loses the whole image. A bad directory
// checksum keeps the identity but drops every entry and what is read from them. A bad entry
// checksum drops only that entry.
TEST(BiosImage, DamagedMiscTableParts) {
  RomLayout layout = Successor();
  Bytes headerChecksum = BuildRom(layout);
  // Flipping one bit of the byte 60 bytes into the header breaks the header checksum.
  headerChecksum[layout.headerOffset + 60] ^= 1;
  EXPECT_FALSE(ReadBiosImage(headerChecksum).has_value());

  // Eight leading zero bytes shift the whole ROM, and the reader then refuses the image.
  Bytes misaligned(8, 0);
  const Bytes rom = BuildRom(layout);
  misaligned.insert(misaligned.end(), rom.begin(), rom.end());
  EXPECT_FALSE(ReadBiosImage(misaligned).has_value());

  Bytes directoryChecksum = BuildRom(layout);
  // The directory follows the 128-byte header, so this flips a bit inside it.
  directoryChecksum[layout.headerOffset + 128 + 3] ^= 1;
  const std::optional<BiosImage> noDirectory = ReadBiosImage(directoryChecksum);
  ASSERT_TRUE(noDirectory.has_value());
  EXPECT_TRUE(noDirectory->entries.empty());
  EXPECT_FALSE(noDirectory->entry20Revision.has_value());
  // Build and sVer come from entry 20, as the default machine test reads them there. Without the
  // directory, build falls back to 0.
  EXPECT_EQ(noDirectory->build, 0);

  Bytes entryChecksum = BuildRom(layout);
  entryChecksum[layout.entriesOffset + 20] ^= 1;  // entry 20, the first entry
  const std::optional<BiosImage> noEntry20 = ReadBiosImage(entryChecksum);
  ASSERT_TRUE(noEntry20.has_value());
  EXPECT_EQ(noEntry20->entries.count(20), 0u);
  EXPECT_EQ(noEntry20->entries.count(30), 1u);
  // With only entry 20 lost, sVer falls back to 0 while entry 30 is still read.
  EXPECT_EQ(noEntry20->sVer, 0);
}

// Successor's entry 20 has revision 4 and gives sVer 2. At revision 1, build is still read but
// sVer stays 0.
TEST(BiosImage, SVerNeedsEntry20Revision2) {
  RomLayout layout = Successor();
  layout.entry20Revision = 1;
  const std::optional<BiosImage> image = ReadBiosImage(BuildRom(layout));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->build, 0x0123);
  EXPECT_EQ(image->sVer, 0);
}

// Entry addresses are checked against the image bounds. An entry that points outside is dropped on
// its own, and the others are kept.
TEST(BiosImage, EntryAddressOutsideTheImageIsLeftOut) {
  RomLayout layout = Successor();
  layout.romBase = 0x100;  // entries at ROM offset 0: an address below the directory by its whole distance
  layout.entriesOffset = 0;
  const std::optional<BiosImage> image = ReadBiosImage(BuildRom(layout));
  ASSERT_TRUE(image.has_value());
  // Even with romBase 0x100 and the entries at ROM offset 0, entry 20 still lands inside the image
  // and is read.
  EXPECT_EQ(image->entries.count(20), 1u);

  Bytes rom = BuildRom(Successor());
  // Point entry 30's slot (the second) far before the ROM.
  const size_t slot = Successor().headerOffset + 128 + 16 + 4;
  // Clearing byte 3 of entry 30's 4-byte address slot moves that address far below the ROM.
  rom[slot + 3] = 0x00;
  // Adding 0xFF to byte 2 of the directory balances the cleared byte in the directory's byte sum,
  // so the directory still passes its check. Entry 20 still being read below confirms this.
  rom[Successor().headerOffset + 128 + 2] = static_cast<uint8_t>(rom[Successor().headerOffset + 128 + 2] + 0xFF);
  const std::optional<BiosImage> outside = ReadBiosImage(rom);
  ASSERT_TRUE(outside.has_value());
  EXPECT_EQ(outside->entries.count(30), 0u);
  EXPECT_EQ(outside->entries.count(20), 1u);
}

// The first argument of AmiEcImage sets the image size. 0x8000 is read, and 0x7FFF, one below it,
// is refused. A fourth argument of 0x7FF8 puts the fields so near the 0x8000 end that they are cut
// off.
TEST(ComponentImages, AmiEcImage) {
  const VersionBytes version{1, 0x51, 0x02, 0x20, 0};
  const std::optional<EcImage> ec = ReadAmiEcImage(AmiEcImage(0x8000, 0x21, version, 0x345));
  ASSERT_TRUE(ec.has_value());
  EXPECT_EQ(ec->id, 0x21);
  EXPECT_EQ(ec->version, version);
  EXPECT_FALSE(ReadAmiEcImage(AmiEcImage(0x7FFF, 0x21, version)).has_value());
  EXPECT_FALSE(ReadAmiEcImage(AmiEcImage(0x8000, 0x21, version, 0x7FF8)).has_value());  // fields cut off
  // The base EC shape needs both the 0x30800 size and the final true flag; changing either one
  // alone fails.
  EXPECT_TRUE(IsBaseEcShape(AmiEcImage(0x30800, 0x55, version, 0x100, true)));
  EXPECT_FALSE(IsBaseEcShape(AmiEcImage(0x30800, 0x55, version, 0x100, false)));
  EXPECT_FALSE(IsBaseEcShape(AmiEcImage(0x30801, 0x55, version, 0x100, true)));
}

// Each record holds a target, a four-word version and an optional length. Lengths of 300 and 272
// are read while 271 is too short, so 272 is the least accepted here.
TEST(ComponentImages, BatteryChain) {
  const std::vector<BatteryImageRecord> two =
      ReadBatteryImage(BatteryRecords({{1, {1, 2, 3, 4}, 300}, {0, {5, 6, 7, 8}, 272}}));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].target, 1u);
  EXPECT_EQ(two[0].version, (VersionWords{1, 2, 3, 4}));
  EXPECT_EQ(two[1].target, 0u);
  EXPECT_EQ(two[1].version, (VersionWords{5, 6, 7, 8}));

  // A second record for a target already seen is not added; only one record comes back.
  EXPECT_EQ(ReadBatteryImage(BatteryRecords({{0, {1, 1, 1, 1}}, {0, {2, 2, 2, 2}}})).size(), 1u);  // same target
  EXPECT_EQ(ReadBatteryImage(BatteryRecords({{2, {1, 1, 1, 1}}})).size(), 0u);                       // no such target
  EXPECT_EQ(ReadBatteryImage(BatteryRecords({{0, {1, 1, 1, 1}, 271}})).size(), 0u);                  // too short
  Bytes cut = BatteryRecords({{0, {1, 1, 1, 1}}, {1, {2, 2, 2, 2}}});
  cut.resize(cut.size() - 1);
  // Cutting the final byte loses only the second record; the first one is still read.
  EXPECT_EQ(ReadBatteryImage(cut).size(), 1u);
}

TEST(ComponentImages, EspiEcAndUsbPdRecords) {
  const std::optional<EcImage> espi = ReadEspiEcImage(EspiEcRecord(0x31, {2, 0x01, 0x07, 0, 0x10}));
  ASSERT_TRUE(espi.has_value());
  EXPECT_EQ(espi->id, 0x31);
  EXPECT_EQ(espi->version, (VersionBytes{2, 0x01, 0x07, 0, 0x10}));
  Bytes wrongKind = EspiEcRecord(0x31, {});
  // Byte 4 of the record gives its kind, and 4 is a kind the ESPI reader refuses.
  wrongKind[4] = 4;
  EXPECT_FALSE(ReadEspiEcImage(wrongKind).has_value());

  // The first argument of UsbPdRecord picks the controller: 5 reads as controller 1, 4 as
  // controller 0, and 6 is refused.
  const std::optional<UsbPdImage> pd1 = ReadUsbPdImage(UsbPdRecord(5, 0x1122334455667788u));
  ASSERT_TRUE(pd1.has_value());
  EXPECT_EQ(pd1->controller, 1u);
  EXPECT_EQ(pd1->value, 0x1122334455667788u);
  EXPECT_EQ(ReadUsbPdImage(UsbPdRecord(4, 1))->controller, 0u);
  EXPECT_FALSE(ReadUsbPdImage(UsbPdRecord(6, 1)).has_value());
  Bytes longRecord = UsbPdRecord(4, 1);
  longRecord[13] = 0x10;  // record length beyond the image
  EXPECT_FALSE(ReadUsbPdImage(longRecord).has_value());
}

// The first argument is the upload flag, and it chooses what the bytes must look like. A ROM is
// recognised under flags 2 and 3, with 3 read as BIOS with ME, but not under 5 or 9. An AMI EC
// image is recognised under flag 1, and under flag 6 only when it has the base EC shape.
TEST(CapsuleContent, ReadAsTheUploadFlagSays) {
  const Bytes rom = BuildRom(Successor());
  EXPECT_TRUE(ReadCapsule(2, rom).recognised());
  EXPECT_EQ(ReadCapsule(3, rom).kind, CapsuleKind::BiosWithMe);
  EXPECT_FALSE(ReadCapsule(5, rom).recognised());
  EXPECT_TRUE(ReadCapsule(1, AmiEcImage(0x8000, 1, {})).recognised());
  EXPECT_FALSE(ReadCapsule(6, AmiEcImage(0x8000, 1, {})).recognised());  // not of the base EC's shape
  EXPECT_TRUE(ReadCapsule(6, AmiEcImage(0x30800, 1, {}, 0x100, true)).recognised());
  EXPECT_FALSE(ReadCapsule(9, rom).recognised());
}

}  // namespace
}  // namespace simulator::bios::testing
