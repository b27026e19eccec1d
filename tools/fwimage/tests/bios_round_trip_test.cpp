// BIOS images of every shape, written by the builder and read back through the program's readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/byte_reader.h"
#include "firmware/image/bios_guard.h"
#include "firmware/image/bios_image.h"
#include "firmware/image/capsule_detection.h"
#include "firmware/image/misc_table.h"
#include "firmware/image/nvram_store.h"
#include "small_images.h"

namespace fwimage::testing {
namespace {

// The hash NvramHash is expected to return for the small BIOS: bytes 0xA0, 0xA1, up to 0xBF.
std::array<uint8_t, 32> ProductHash() {
  std::array<uint8_t, 32> hash{};
  for (size_t i = 0; i < hash.size(); ++i) hash[i] = static_cast<uint8_t>(0xA0 + i);
  return hash;
}

firmware::CapsuleType Detect(const std::vector<uint8_t>& image, uint32_t* mask = nullptr) {
  uint32_t batteryMask = 0;
  // No log is passed; the optional out pointer receives the battery mask.
  const firmware::CapsuleType type = firmware::DetectCapsuleType(image, batteryMask, nullptr);
  if (mask) *mask = batteryMask;
  return type;
}

// Everything the update reads from a BIOS image, as one value to compare.
void ExpectSmallBiosFacts(const firmware::ParsedBiosImage& parsed) {
  // Header layout checked below: the name at 4..11, byte 12, version bytes at 27..31, serial
  // letters at 32..36 with a 24-bit little-endian number at 37..39, and the model at 40..45.
  ASSERT_TRUE(parsed.miscHeader.has_value());
  const auto& header = *parsed.miscHeader;
  EXPECT_EQ(std::string(header.begin() + 4, header.begin() + 12), "KVLU14A1");
  EXPECT_EQ(header[12], 0);
  EXPECT_EQ((std::array<uint8_t, 5>{header[27], header[28], header[29], header[30], header[31]}),
            (std::array<uint8_t, 5>{1, 0x00, 0x11, 0, 0}));
  EXPECT_EQ(std::string(header.begin() + 32, header.begin() + 37), "KVLSN");
  EXPECT_EQ(header[37] | header[38] << 8 | header[39] << 16, 42);
  EXPECT_EQ(std::string(header.begin() + 40, header.begin() + 46), "KV1401");
  EXPECT_EQ(firmware::ExtendedAttribute(parsed), 0);
  EXPECT_EQ(firmware::ImageSver(parsed), 1);
  EXPECT_EQ(firmware::CapsuleInterfaceVersion(parsed), (std::pair<uint16_t, uint16_t>{1, 0}));
  EXPECT_TRUE(firmware::IsUpdatableBios(parsed));
  EXPECT_EQ(firmware::NvramHash(parsed), ProductHash());
  EXPECT_TRUE(firmware::SupportsSiev2(parsed));
  std::vector<uint16_t> ids;
  for (const auto& entry : firmware::ReadMiscDirectory(parsed)) ids.push_back(entry.id);
  // Entry ids come back in directory order: 20, then 30 and 31.
  EXPECT_EQ(ids, (std::vector<uint16_t>{20, 30, 31}));
  const auto sizes = firmware::LookUpSetupVariableSizes(parsed);
  ASSERT_TRUE(sizes.has_value());
  EXPECT_EQ(sizes->setup, 32u);
  EXPECT_EQ(sizes->amiTseSetup, 16u);
}

TEST(BiosRoundTrip, PlainRomReadsBackWithEveryFact) {
  // The small BIOS builds to exactly 1 MiB with no capsule header, so its misc table sits at
  // offset 0.
  const std::vector<uint8_t> image = Build(SmallBios());
  ASSERT_EQ(image.size(), 0x100000u);
  const firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(image, nullptr);
  EXPECT_FALSE(parsed.fromBiosGuard);
  EXPECT_EQ(parsed.capsuleHeaderLength, 0u);
  EXPECT_EQ(parsed.miscHeaderOffset, 0u);
  // The default base address maps the ROM to end at 4 GiB.
  EXPECT_EQ(parsed.romBaseAddress, 0xFFF00000u);
  ExpectSmallBiosFacts(parsed);
  EXPECT_EQ(Detect(image), firmware::CapsuleType::Bios);  // by the updatable bit
}

TEST(BiosRoundTrip, SameDescriptionGivesSameBytesAndSeedChangesFill) {
  const Json description = SmallBios();
  // Two builds from one description must match byte for byte, while seed 8 must change some byte.
  EXPECT_EQ(Build(description), Build(description));
  Json reseeded = description;
  reseeded["seed"] = 8;
  EXPECT_NE(Build(reseeded), Build(description));
}

TEST(BiosRoundTrip, CapsulesWithTheSmallestAndLargestHeaderAreBiosCapsules) {
  // For both header lengths the image is the header plus the 1 MiB ROM, and the misc table shifts
  // by the header length.
  for (const uint32_t headerLength : {0x200u, 0x2000u}) {
    Json description = SmallBios();
    description["capsule"] = {{"header_length", headerLength}};
    const std::vector<uint8_t> image = Build(description);
    ASSERT_EQ(image.size(), 0x100000u + headerLength);
    const firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(image, nullptr);
    EXPECT_EQ(parsed.capsuleHeaderLength, headerLength);
    EXPECT_EQ(parsed.romLength, 0x100000u) << "the end-of-ROM volume ends the ROM";
    EXPECT_EQ(parsed.miscHeaderOffset, headerLength);
    EXPECT_EQ(parsed.romBaseAddress, 0xFFF00000u);
    ExpectSmallBiosFacts(parsed);
    EXPECT_EQ(Detect(image), firmware::CapsuleType::Bios) << headerLength;
  }
}

TEST(BiosRoundTrip, CapsuleWithMeBytesBehindTheRomIsBiosWithMe) {
  Json description = SmallBios();
  // The ME bytes follow the ROM, giving 0x800 + 0x100000 + 0x10000 bytes.
  description["capsule"] = {{"header_length", "0x800"}, {"me", {{"pattern", "random"}, {"size", "0x10000"}}}};
  const std::vector<uint8_t> image = Build(description);
  ASSERT_EQ(image.size(), 0x800u + 0x100000u + 0x10000u);
  EXPECT_EQ(Detect(image), firmware::CapsuleType::BiosWithMe);
  ExpectSmallBiosFacts(firmware::ParseBiosImage(image, nullptr));
}

TEST(BiosRoundTrip, CapsuleWithoutEndVolumeDependsOnTheUpdatableBit) {
  Json description = SmallBios();
  description["capsule"] = {{"header_length", "0x200"}};
  // Without the end-of-ROM volume, detection depends on the updatable flag of the first entry:
  // true gives Bios, false gives Unknown.
  description["rom"].erase("end_volume");
  EXPECT_EQ(Detect(Build(description)), firmware::CapsuleType::Bios);
  description["rom"]["misc_table"]["entries"][0]["updatable"] = false;
  EXPECT_EQ(Detect(Build(description)), firmware::CapsuleType::Unknown);
}

struct ContainerCase {
  const char* name;
  Json bios_guard;
};

TEST(BiosRoundTrip, BiosGuardContainersDecodeToTheSameRom) {
  const std::vector<uint8_t> plain = Build(SmallBios());
  // The cases vary the container shape: default settings, a signed block before the ROM, no end
  // record with 0x3000-byte pieces and empty scripts, and padding to 0x120000 with short header
  // text.
  const std::vector<ContainerCase> cases = {
      {"defaults", Json::object()},
      {"signed block first", {{"spsb", {{"pattern", "random"}, {"size", "0x300"}}}}},
      {"no end record, odd pieces", {{"end_record", false}, {"piece_size", "0x3000"}, {"script_size", 0}}},
      {"padded to a size", {{"size", "0x120000"}, {"header_text", "X"}}},
  };
  for (const ContainerCase& c : cases) {
    Json description = SmallBios();
    description["bios_guard"] = c.bios_guard;
    const std::vector<uint8_t> image = Build(description);
    ASSERT_TRUE(firmware::IsBiosGuardImage(image)) << c.name;
    // Every container shape must decode back to the plain ROM byte for byte.
    EXPECT_EQ(firmware::BiosGuard::DecodeImage(image, false, nullptr), plain) << c.name;
    const firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(image, nullptr);
    EXPECT_TRUE(parsed.fromBiosGuard) << c.name;
    EXPECT_EQ(parsed.rom.size(), plain.size()) << c.name << ": trimming keeps the whole ROM";
    ExpectSmallBiosFacts(parsed);
    EXPECT_EQ(Detect(image), firmware::CapsuleType::Bios) << c.name;
  }
}

TEST(BiosRoundTrip, ContainerSizeAndSignedBlockMarker) {
  Json description = SmallBios();
  description["bios_guard"] = {{"size", "0x120000"}, {"spsb", {{"hex", "01 02"}}}};
  const std::vector<uint8_t> image = Build(description);
  EXPECT_EQ(image.size(), 0x120000u);
  const uint32_t headerLength = *base::ReadU32At(image, 0);
  // The header text runs from byte 17 to the header length stored in the first 32-bit word, the
  // same span that ReadContainerLayout searches for "/SPSB".
  const std::string text(image.begin() + 17, image.begin() + headerLength);
  EXPECT_NE(text.find("/SPSB"), std::string::npos) << text;
}

TEST(BiosRoundTrip, ExplicitBaseAddressLetsTheContainerTrimCutTheRom) {
  Json description = SmallBios();
  description["bios_guard"] = Json::object();
  // (length mod 0x10000) - (directory address) + 128 = 0 - 0xFFFF8080 + 128 = 0x8000.
  description["rom"]["base_address"] = "0xFFFF8000";
  const std::vector<uint8_t> image = Build(description);
  const firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(image, nullptr);
  // With this base, the trim leaves only 0x8000 bytes of the ROM.
  EXPECT_EQ(parsed.rom.size(), 0x8000u);
  EXPECT_EQ(parsed.romBaseAddress, 0xFFFF8000u);
  EXPECT_EQ(firmware::ImageSver(parsed), 1) << "the table itself lies in the part kept";
}

TEST(BiosRoundTrip, MiscTableAwayFromTheRomStartKeepsFlashAddressesConsistent) {
  Json description = SmallBios();
  description["rom"]["misc_table"]["offset"] = "0x8000";
  description["capsule"] = {{"header_length", "0x400"}};
  const std::vector<uint8_t> image = Build(description);
  const firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(image, nullptr);
  // The table offset 0x8000 inside the ROM plus the 0x400 capsule header.
  EXPECT_EQ(parsed.miscHeaderOffset, 0x8400u);
  // The default base keeps a BIOS Guard trim from cutting: the ROM ends 0x8000 below 4 GiB.
  EXPECT_EQ(parsed.romBaseAddress, 0xFFEF8000u);
  ExpectSmallBiosFacts(parsed);
}

// Expected reader results for a lone entry 20; nullopt means the reader finds no such value.
struct RevisionCase {
  Json entry;
  std::optional<uint16_t> sver;
  std::optional<std::pair<uint16_t, uint16_t>> interface;
  bool updatable;
};

TEST(BiosRoundTrip, EntryTwentyRevisionsOneToFour) {
  // Revision 1 carries no sver, 2 adds the sver, and 3 adds the interface version. Only revision 4
  // honours the updatable flag, so updatable is true in the last case alone.
  const std::vector<RevisionCase> cases = {
      {{{"id", 20}, {"revision", 1}, {"build", "0x1234"}}, std::nullopt, std::nullopt, false},
      {{{"id", 20}, {"revision", 2}, {"sver", "0x0102"}}, 0x0102, std::nullopt, false},
      {{{"id", 20}, {"revision", 3}, {"sver", 3}, {"interface", "2.7"}}, 3, std::pair<uint16_t, uint16_t>{2, 7}, false},
      {{{"id", 20}, {"revision", 4}, {"sver", 4}, {"interface", "1.0"}, {"updatable", false}}, 4,
       std::pair<uint16_t, uint16_t>{1, 0}, false},
      {{{"id", 20}, {"revision", 4}, {"sver", 4}, {"interface", "1.0"}, {"updatable", true}}, 4,
       std::pair<uint16_t, uint16_t>{1, 0}, true},
  };
  for (const RevisionCase& c : cases) {
    Json description = SmallBios();
    // Only entry 20 remains, so entries 30 and 31 are gone and the hash and SIEv2 checks below
    // must fail.
    description["rom"]["misc_table"]["entries"] = Json::array({c.entry});
    const std::vector<uint8_t> image = Build(description);
    const firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(image, nullptr);
    EXPECT_EQ(firmware::ImageSver(parsed), c.sver) << c.entry.dump();
    EXPECT_EQ(firmware::CapsuleInterfaceVersion(parsed), c.interface) << c.entry.dump();
    EXPECT_EQ(firmware::IsUpdatableBios(parsed), c.updatable) << c.entry.dump();
    const auto entry = firmware::FindMiscEntry(parsed, 20, 32);
    ASSERT_TRUE(entry.has_value()) << c.entry.dump();
    // Byte 3 of the 32-byte entry holds the revision as written in the description.
    EXPECT_EQ((*entry)[3], c.entry["revision"].get<int>());
    EXPECT_FALSE(firmware::NvramHash(parsed).has_value());
    EXPECT_FALSE(firmware::SupportsSiev2(parsed));
  }
}

TEST(BiosRoundTrip, HeaderFieldsVersionSuffixMNumberAndAttributeWord) {
  Json description = SmallBios();
  Json& misc = description["rom"]["misc_table"];
  // Expected to become the version bytes 2, 0x12, 0x15, 'A', 0x90.
  misc["version"] = "V2.12L15A M90";
  // A null serial leaves 0xFF as the first serial byte.
  misc["serial"] = nullptr;
  misc["model_extension"] = "XYZ";
  misc["extended_attribute"] = "0x0840";
  misc["entries"] = Json::array({{{"id", 20}, {"revision", 2}, {"build", "0x1234"}, {"sver", 9}},
                                 {{"id", 30}, {"hash", kProductHash}, {"flags", 1}, {"length", 48}},
                                 {{"id", 31}, {"value", 0}}});
  const std::vector<uint8_t> image = Build(description);
  const firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(image, nullptr);
  ASSERT_TRUE(parsed.miscHeader.has_value());
  const auto& header = *parsed.miscHeader;
  EXPECT_EQ((std::array<uint8_t, 5>{header[27], header[28], header[29], header[30], header[31]}),
            (std::array<uint8_t, 5>{2, 0x12, 0x15, 'A', 0x90}));
  EXPECT_EQ(header[32], 0xFF) << "no serial";
  EXPECT_EQ(header[95], 14) << "L = 11 + the extension";
  EXPECT_EQ(std::string(header.begin() + 96, header.begin() + 99), "XYZ");
  EXPECT_EQ(firmware::ExtendedAttribute(parsed), 0x0840);
  // The build is the 16-bit word at offset 4 of entry 20.
  EXPECT_EQ(*base::ReadU16At(*firmware::FindMiscEntry(parsed, 20, 32), 4), 0x1234);
  EXPECT_FALSE(firmware::NvramHash(parsed).has_value()) << "flags 1 make the hash unusable";
  EXPECT_TRUE(firmware::FindMiscEntry(parsed, 30, 48).has_value()) << "a longer hash entry stays sound";
  EXPECT_FALSE(firmware::SupportsSiev2(parsed)) << "value 0";
}

TEST(BiosRoundTrip, RawEntryBytesStandAsWritten) {
  Json description = SmallBios();
  // Entry 20 whose checksum does not hold: absent to the readers.
  description["rom"]["misc_table"]["entries"] =
      Json::array({{{"id", 20}, {"hex", "2000 00 04 0000 0100 0100 0000 01 000000 0000000000000000 0000000000000000"}}});
  const std::vector<uint8_t> image = Build(description);
  const firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(image, nullptr);
  // The directory still lists the entry while FindMiscEntry rejects it, so the image is not
  // updatable.
  EXPECT_EQ(firmware::ReadMiscDirectory(parsed).size(), 1u);
  EXPECT_FALSE(firmware::FindMiscEntry(parsed, 20, 32).has_value());
  EXPECT_FALSE(firmware::IsUpdatableBios(parsed));
}

TEST(BiosRoundTrip, LargeFileHeaderIsFoundLikeASmallOne) {
  Json description = SmallBios();
  description["rom"]["volumes"][0]["files"][0]["large"] = true;
  // Here the lookup takes the built bytes directly, with no log.
  EXPECT_TRUE(firmware::LookUpSetupVariableSizes(Build(description), nullptr).has_value());
}

}  // namespace
}  // namespace fwimage::testing
