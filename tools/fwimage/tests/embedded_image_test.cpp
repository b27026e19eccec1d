// The embedded image (payload 3003) as its description builds it: the successor of the default
// machine's BIOS, with the shared product facts.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>

#include "base/byte_reader.h"
#include "firmware/image/bios_image.h"
#include "firmware/image/capsule_detection.h"
#include "firmware/image/misc_table.h"
#include "firmware/image/nvram_store.h"
#include "fwimage/builder/image_builder.h"

namespace fwimage {
namespace {

// The embedded description is built once for the whole suite. image_ is a static heap pointer
// shared by every test and freed in TearDownTestSuite.
class EmbeddedImageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // FWIMAGE_EMBEDDED_DESCRIPTION is a path supplied at compile time. An unreadable file yields
    // empty text, and the next line catches that.
    std::ifstream in(FWIMAGE_EMBEDDED_DESCRIPTION, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A failed ASSERT here only leaves SetUpTestSuite early, with image_ still null. That is why
    // each test asserts image_ is non-null before using it.
    ASSERT_FALSE(text.empty()) << FWIMAGE_EMBEDDED_DESCRIPTION;
    BuildOutcome outcome = BuildImage(text);
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    // Moves the built bytes to the heap so they outlive this function.
    image_ = new std::vector<uint8_t>(std::move(outcome.image));
  }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }

  static std::vector<uint8_t>* image_;
};

std::vector<uint8_t>* EmbeddedImageTest::image_ = nullptr;

TEST_F(EmbeddedImageTest, IsExactlyTheExpandedSizeAndABiosCapsule) {
  ASSERT_NE(image_, nullptr);
  // 0x01500000 bytes is 21 MiB.
  EXPECT_EQ(image_->size(), 0x01500000u);
  uint32_t mask = 0;
  EXPECT_EQ(firmware::DetectCapsuleType(*image_, mask, nullptr), firmware::CapsuleType::Bios);
}

TEST_F(EmbeddedImageTest, CarriesTheSuccessorFacts) {
  ASSERT_NE(image_, nullptr);
  const firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(*image_, nullptr);
  EXPECT_TRUE(parsed.fromBiosGuard);
  ASSERT_TRUE(parsed.miscHeader.has_value());
  const auto& header = *parsed.miscHeader;
  // Bytes 4..19 hold the BIOS id, padded with zero bytes to 16.
  EXPECT_EQ(std::string(header.begin() + 4, header.begin() + 20), std::string("KVLU14A1\0\0\0\0\0\0\0\0", 16));
  // V1.00L11, no suffix, M number 0.
  EXPECT_EQ((std::array<uint8_t, 5>{header[27], header[28], header[29], header[30], header[31]}),
            (std::array<uint8_t, 5>{1, 0x00, 0x11, 0, 0}));
  EXPECT_EQ(std::string(header.begin() + 32, header.begin() + 37), "KVLSN");
  // The serial number is 24-bit little-endian in bytes 37..39. Together with the "KVLSN" prefix,
  // inspect prints it as KVLSN00042.
  EXPECT_EQ(header[37] | header[38] << 8 | header[39] << 16, 42);
  EXPECT_EQ(std::string(header.begin() + 40, header.begin() + 52), std::string("KV1401\0\0\0\0\0\0", 12));
  EXPECT_EQ(firmware::ExtendedAttribute(parsed), 0x0000);

  const auto entry20 = firmware::FindMiscEntry(parsed, 20, 32);
  ASSERT_TRUE(entry20.has_value());
  EXPECT_EQ((*entry20)[3], 4) << "revision";
  EXPECT_EQ(base::ReadU16At(*entry20, 4), 0) << "build";
  EXPECT_EQ(firmware::ImageSver(parsed), 0x0001);
  EXPECT_EQ(firmware::CapsuleInterfaceVersion(parsed), (std::pair<uint16_t, uint16_t>{1, 0}));
  EXPECT_TRUE(firmware::IsUpdatableBios(parsed));
  EXPECT_TRUE(firmware::SupportsSiev2(parsed));
}

TEST_F(EmbeddedImageTest, NvramHashEntryIsTheSharedFortyBytes) {
  ASSERT_NE(image_, nullptr);
  const firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(*image_, nullptr);
  // The expected entry 30 is 40 bytes. Byte 0 is 0x28 (40), byte 7 is 0xE8, and bytes 8..39 run
  // 0xA0..0xBF. NvramHash must return exactly those last 32 bytes.
  std::array<uint8_t, 40> expected{};
  expected[0] = 0x28;
  expected[7] = 0xE8;
  for (size_t i = 0; i < 32; ++i) expected[8 + i] = static_cast<uint8_t>(0xA0 + i);
  const auto entry30 = firmware::FindMiscEntry(parsed, 30, 40);
  ASSERT_TRUE(entry30.has_value());
  EXPECT_TRUE(std::equal(entry30->begin(), entry30->end(), expected.begin(), expected.end()));
  std::array<uint8_t, 32> hash{};
  std::copy(expected.begin() + 8, expected.end(), hash.begin());
  EXPECT_EQ(firmware::NvramHash(parsed), hash);
}

TEST_F(EmbeddedImageTest, StdDefaultsHoldsSetupAndAmiTseSetup) {
  ASSERT_NE(image_, nullptr);
  // The sizes are read from the Setup and AMITSESetup variables inside the StdDefaults store.
  const auto sizes = firmware::LookUpSetupVariableSizes(*image_, nullptr);
  ASSERT_TRUE(sizes.has_value());
  EXPECT_EQ(sizes->setup, 1024u);
  EXPECT_EQ(sizes->amiTseSetup, 86u);
}

}  // namespace
}  // namespace fwimage
