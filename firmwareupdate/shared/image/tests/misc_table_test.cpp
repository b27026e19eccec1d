#include "firmware/image/misc_table.h"

#include <gtest/gtest.h>

#include "image_fixture.h"

namespace firmware {
namespace {

using fixture::Bytes;
using fixture::MakeEntry;
using fixture::MakeEntry20;
using fixture::MakeEntry30;
using fixture::MakeEntry31;
using fixture::MiscEntryLayout;
using fixture::MiscTableLayout;
using fixture::PlaceMiscTable;

struct Image {
  Bytes bytes;
  size_t directory = 0;
  ParsedBiosImage parsed;
};

// A plain 0x4000-byte ROM with a misc table holding `entries`; `damage` runs before parsing.
Image MakeImage(std::vector<MiscEntryLayout> entries, const std::function<void(Image&)>& damage = {}) {
  Image image;
  image.bytes.assign(0x4000, 0xFF);
  MiscTableLayout layout;
  layout.entries = std::move(entries);
  image.directory = PlaceMiscTable(image.bytes, layout);
  if (damage) damage(image);
  image.parsed = ParseBiosImage(image.bytes, nullptr);
  return image;
}

TEST(FirmwareImageMiscTable, BiosInformationByRevision) {
  struct Case {
    uint8_t revision;
    uint8_t flags12;
    std::optional<uint16_t> sver;
    std::optional<std::pair<uint16_t, uint16_t>> interfaceVersion;
    bool updatable;
  };
  const std::vector<Case> cases = {
      {1, 0x01, std::nullopt, std::nullopt, false},
      {2, 0x01, 0x0102, std::nullopt, false},
      {3, 0x01, 0x0102, std::pair<uint16_t, uint16_t>{1, 2}, false},
      {4, 0x00, 0x0102, std::pair<uint16_t, uint16_t>{1, 2}, false},
      {4, 0xFE, 0x0102, std::pair<uint16_t, uint16_t>{1, 2}, false},
      {4, 0x01, 0x0102, std::pair<uint16_t, uint16_t>{1, 2}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "revision " << int{c.revision} << " flags " << int{c.flags12});
    const auto image = MakeImage({{20, MakeEntry20(c.revision, 0x0102, 1, 2, c.flags12)}});
    EXPECT_EQ(ImageSver(image.parsed), c.sver);
    EXPECT_EQ(CapsuleInterfaceVersion(image.parsed), c.interfaceVersion);
    EXPECT_EQ(IsUpdatableBios(image.parsed), c.updatable);
  }
}

TEST(FirmwareImageMiscTable, BiosInformationEntryDecodesFieldsFromTheirRevision) {
  // [3] revision, [4] build, [6] sVer, [8] interface major, [10] minor, [12] bit 0 updatable.
  std::array<uint8_t, kBiosInformationEntryLength> entry{};
  entry[4] = 0x34, entry[5] = 0x12, entry[6] = 0x03, entry[8] = 0x01, entry[10] = 0x07, entry[12] = 0x01;
  entry[3] = 1;
  auto decoded = DecodeBiosInformationEntry(entry);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->build, 0x1234) << "the build needs no revision";
  EXPECT_FALSE(decoded->sver);
  entry[3] = 3;
  decoded = DecodeBiosInformationEntry(entry);
  EXPECT_EQ(decoded->sver, 0x0003);
  EXPECT_EQ(decoded->capsuleInterfaceVersion, (std::pair<uint16_t, uint16_t>{1, 7}));
  EXPECT_FALSE(decoded->updatable);
  entry[3] = 4;
  EXPECT_TRUE(DecodeBiosInformationEntry(entry)->updatable);
  EXPECT_FALSE(DecodeBiosInformationEntry(std::span(entry).first(31)));
}

TEST(FirmwareImageMiscTable, DamagedDirectoryOrEntryIsAbsent) {
  const auto sound = [] { return std::vector<MiscEntryLayout>{{7, MakeEntry(16)}, {20, MakeEntry20(4, 1, 1, 0, 1)}}; };
  struct Case {
    const char* name;
    std::vector<MiscEntryLayout> entries;
    std::function<void(Image&)> damage;
    bool found;
  };
  Bytes shortEntry = MakeEntry20(4, 1, 1, 0, 1);
  shortEntry[0] = 31;
  shortEntry[31] = static_cast<uint8_t>(shortEntry[31] + 1);  // checksum still holds: only the length differs
  Bytes badSum = MakeEntry20(4, 1, 1, 0, 1);
  badSum[20] ^= 0x10;
  const std::vector<Case> cases = {
      {"sound", sound(), {}, true},
      {"directory checksum", sound(), [](Image& i) { i.bytes[i.directory + 9] ^= 1; }, false},
      {"directory count 1", sound(),
       [](Image& i) {
         i.bytes[i.directory] = 1;
         i.bytes[i.directory + 7] = static_cast<uint8_t>(i.bytes[i.directory + 7] + 2);
       },
       false},
      {"entry length word", {{20, shortEntry}}, {}, false},
      {"entry checksum", {{20, badSum}}, {}, false},
      {"entry id missing", {{21, MakeEntry20(4, 1, 1, 0, 1)}}, {}, false},
      {"entry address outside the ROM", sound(),
       [](Image& i) {
         i.bytes[i.directory + 16 + 7] ^= 0x40;  // the flash address of entry 20 moves by 1 GiB
         i.bytes[i.directory + 7] = static_cast<uint8_t>(i.bytes[i.directory + 7] + 0x40);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = MakeImage(c.entries, c.damage);
    EXPECT_EQ(FindMiscEntry(image.parsed, 20, 32).has_value(), c.found);
    EXPECT_EQ(ImageSver(image.parsed).has_value(), c.found);
    EXPECT_EQ(IsUpdatableBios(image.parsed), c.found);
  }
}

TEST(FirmwareImageMiscTable, DirectoryListsEveryEntry) {
  const auto image = MakeImage({{20, MakeEntry20(4, 1, 1, 0, 1)}, {30, MakeEntry30(0)}, {31, MakeEntry31(1)}});
  const auto entries = ReadMiscDirectory(image.parsed);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].id, 20);
  EXPECT_EQ(entries[1].id, 30);
  EXPECT_EQ(entries[2].id, 31);
  for (const auto& entry : entries) EXPECT_TRUE(entry.offset.has_value());
  EXPECT_EQ(entries[0].offset, image.directory + 32);
}

TEST(FirmwareImageMiscTable, NvramHashNeedsClearLowFlagBits) {
  struct Case {
    uint8_t flags5;
    uint16_t length;
    bool found;
  };
  for (const Case c : {Case{0x00, 40, true}, Case{0x40, 40, true}, Case{0xC0, 48, true}, Case{0x01, 40, false},
                       Case{0x20, 40, false}, Case{0x3F, 40, false}, Case{0x00, 39, false}}) {
    SCOPED_TRACE(testing::Message() << "flags " << int{c.flags5} << " length " << c.length);
    const auto image = MakeImage({{30, MakeEntry30(c.flags5, 0xA0, c.length)}});
    const auto hash = NvramHash(image.parsed);
    ASSERT_EQ(hash.has_value(), c.found);
    if (hash) {
      for (size_t i = 0; i < hash->size(); ++i) EXPECT_EQ((*hash)[i], 0xA0 + i);
    }
  }
}

TEST(FirmwareImageMiscTable, NvramHashChecksumCoversTheWholeRecord) {
  Bytes entry = MakeEntry30(0, 0xA0, 48);
  entry[45] ^= 1;
  EXPECT_FALSE(NvramHash(MakeImage({{30, entry}}).parsed));
}

// The driver's copy of entry 30 is judged by its byte count and flags alone.
TEST(FirmwareImageMiscTable, DriverEntry30NeedsFortyBytesAndClearLowFlagBits) {
  Bytes entry = MakeEntry30(0x80, 0xA0, 40);
  entry[7] ^= 0x55;  // a checksum that no longer holds
  ASSERT_TRUE(DecodeNvramHashEntry(entry).has_value());
  EXPECT_EQ((*DecodeNvramHashEntry(entry))[31], 0xBF);
  EXPECT_FALSE(DecodeNvramHashEntry(std::span<const uint8_t>(entry).first(39)));
  entry[5] = 0x81;
  EXPECT_FALSE(DecodeNvramHashEntry(entry));
}

TEST(FirmwareImageMiscTable, Siev2MarkerNeedsANonzeroValue) {
  EXPECT_TRUE(SupportsSiev2(MakeImage({{31, MakeEntry31(1)}}).parsed));
  EXPECT_FALSE(SupportsSiev2(MakeImage({{31, MakeEntry31(0)}}).parsed));
  EXPECT_FALSE(SupportsSiev2(MakeImage({{20, MakeEntry20(4, 1, 1, 0, 1)}}).parsed));
}

TEST(FirmwareImageMiscTable, EntryFourCountsPages) {
  Bytes paged(4096 + 4, 0);
  fixture::PutU16(paged, 0, 1);
  fixture::FixChecksum(paged, 0, paged.size(), paged.size() - 1);
  const auto image = MakeImage({{4, paged}});
  const auto entry = FindMiscEntry(image.parsed, 4, 0);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->size(), 4100u);

  Bytes tooLong = paged;
  fixture::PutU16(tooLong, 0, 4);  // 16 KiB + 4 reaches past the ROM
  EXPECT_FALSE(FindMiscEntry(MakeImage({{4, tooLong}}).parsed, 4, 0));
}

TEST(FirmwareImageMiscTable, NoMiscTableMeansNoAnswers) {
  const Bytes rom(0x4000, 0xFF);
  const auto parsed = ParseBiosImage(rom, nullptr);
  EXPECT_FALSE(ExtendedAttribute(parsed));
  EXPECT_FALSE(ImageSver(parsed));
  EXPECT_FALSE(NvramHash(parsed));
  EXPECT_FALSE(SupportsSiev2(parsed));
  EXPECT_TRUE(ReadMiscDirectory(parsed).empty());
}

}  // namespace
}  // namespace firmware
