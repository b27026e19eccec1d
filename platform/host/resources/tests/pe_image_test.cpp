// PeImage on tiny MinGW programs whose resource script the generator wrote from the same string
// table as this program's own tables, and on damaged copies of them.
#include "platform/host/pe_image.h"

#include <gtest/gtest.h>

#include <set>

#include "base/byte_reader.h"
#include "fake_file_system.h"
#include "platform/host/host_resources.h"
#include "test_files.h"

namespace platform::host {
namespace {

constexpr uint16_t kEnglish = 1033;
constexpr uint16_t kJapanese = 1041;
constexpr uint16_t kFrench = 1036;


#define SKIP_WITHOUT(image) \
  if ((image).empty()) GTEST_SKIP() << "the build had no MinGW compiler and windres to make the test program"

// String `index` of an RT_STRING block: 16 strings, each a u16 length and that many UTF-16 units.
std::u16string StringFromBlock(std::span<const uint8_t> block, uint32_t index) {
  base::ByteReader reader(block);
  for (uint32_t i = 0; i < index; ++i) reader.Skip(size_t{reader.U16()} * 2);
  std::u16string text(reader.U16(), u'\0');
  for (char16_t& unit : text) unit = reader.U16();
  return reader.ok() ? text : u"<damaged block>";
}

class TinyPe : public ::testing::TestWithParam<const char*> {};

TEST_P(TinyPe, RcDataIsLanguageNeutralAndComplete) {
  const std::vector<uint8_t> image = testing::ReadTinyPe(GetParam());
  SKIP_WITHOUT(image);
  PeImage pe;
  ASSERT_EQ(pe.Parse(image), kErrorSuccess);
  std::span<const uint8_t> data;
  ResourceStep step = ResourceStep::Lock;
  ASSERT_EQ(pe.Find(kResourceTypeRcData, 7, uint16_t{0}, data, step), kErrorSuccess);
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), testing::ReadTestFile(TEST_ALL_BYTES_FILE));

  EXPECT_EQ(pe.Find(kResourceTypeRcData, 9, std::nullopt, data, step), kErrorResourceDataNotFound);
  EXPECT_EQ(step, ResourceStep::Lock);
  EXPECT_EQ(pe.Find(kResourceTypeRcData, 8, std::nullopt, data, step), kErrorResourceNameNotFound);
  EXPECT_EQ(step, ResourceStep::Find);
  EXPECT_EQ(pe.Find(kResourceTypeRcData, 7, kEnglish, data, step), kErrorResourceLangNotFound);
}

// What windres made of the resource script must be what the host build made of the same table.
TEST_P(TinyPe, StringTablesMatchTheHostTables) {
  const std::vector<uint8_t> image = testing::ReadTinyPe(GetParam());
  SKIP_WITHOUT(image);
  PeImage pe;
  ASSERT_EQ(pe.Parse(image), kErrorSuccess);
  testing::FakeFileSystem files;
  for (const uint16_t language : {kEnglish, kJapanese, kFrench}) {
    HostResources host(files, language);
    for (const uint32_t id : {1u, 2u, 17u}) {
      std::span<const uint8_t> block;
      ResourceStep step = ResourceStep::Lock;
      ASSERT_EQ(pe.Find(kResourceTypeString, static_cast<uint16_t>(id / 16 + 1), language, block, step),
                kErrorSuccess);
      EXPECT_EQ(StringFromBlock(block, id % 16), host.LoadString(id)) << "language " << language << ", id " << id;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, TinyPe, ::testing::Values("tiny64", "tiny32"));

TEST(PeImage, MissingTypeOrResourcesAreReportedAtFind) {
  const struct {
    const char* name;
    Win32Error expected;
  } cases[] = {{"tiny64_strings", kErrorResourceTypeNotFound}, {"tiny64_bare", kErrorResourceDataNotFound}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> image = testing::ReadTinyPe(c.name);
    SKIP_WITHOUT(image);
    PeImage pe;
    ASSERT_EQ(pe.Parse(image), kErrorSuccess) << c.name;
    std::span<const uint8_t> data;
    ResourceStep step = ResourceStep::Lock;
    EXPECT_EQ(pe.Find(kResourceTypeRcData, 7, std::nullopt, data, step), c.expected) << c.name;
    EXPECT_EQ(step, ResourceStep::Find);
  }
}

// Parses `image` and looks for RCDATA 7. Returns the result; fails the test if any returned byte
// lies outside `image` or the code is not one of the documented ones.
Win32Error ParseAndFind(std::span<const uint8_t> image) {
  static const std::set<Win32Error> kAllowed = {kErrorSuccess,
                                                kErrorBadExeFormat,
                                                kErrorResourceDataNotFound,
                                                kErrorResourceTypeNotFound,
                                                kErrorResourceNameNotFound,
                                                kErrorResourceLangNotFound};
  PeImage pe;
  Win32Error error = pe.Parse(image);
  std::span<const uint8_t> data;
  if (error == kErrorSuccess) {
    ResourceStep step = ResourceStep::Find;
    error = pe.Find(kResourceTypeRcData, 7, std::nullopt, data, step);
  }
  EXPECT_TRUE(kAllowed.contains(error)) << "error " << error;
  if (error == kErrorSuccess) {
    EXPECT_GE(data.data(), image.data());
    EXPECT_LE(data.data() + data.size(), image.data() + image.size());
  } else {
    EXPECT_TRUE(data.empty());
  }
  return error;
}

TEST_P(TinyPe, TruncatedCopiesFailWithinTheirBytes) {
  const std::vector<uint8_t> image = testing::ReadTinyPe(GetParam());
  SKIP_WITHOUT(image);
  PeImage whole;
  ASSERT_EQ(whole.Parse(image), kErrorSuccess);
  std::span<const uint8_t> data;
  ResourceStep step = ResourceStep::Find;
  ASSERT_EQ(whole.Find(kResourceTypeRcData, 7, std::nullopt, data, step), kErrorSuccess);
  const size_t dataEnd = static_cast<size_t>(data.data() - image.data()) + data.size();

  for (size_t length = 0; length < dataEnd; ++length) {
    // A copy of exactly `length` bytes, so that a sanitizer sees any read past it.
    const std::vector<uint8_t> truncated(image.begin(), image.begin() + static_cast<ptrdiff_t>(length));
    const Win32Error error = ParseAndFind(truncated);
    EXPECT_NE(error, kErrorSuccess) << "length " << length;
    if (length < 0x40) {
      EXPECT_EQ(error, kErrorBadExeFormat) << "length " << length;
    }
  }
}

TEST_P(TinyPe, FieldsPointingOutsideFailWithinTheBytes) {
  const std::vector<uint8_t> image = testing::ReadTinyPe(GetParam());
  SKIP_WITHOUT(image);
  std::set<Win32Error> seen;
  for (const uint32_t value : {0xFFFFFFFFu, 0x7FFFFFF0u, 0x80000010u, 0x00000000u, 0x00010000u}) {
    for (size_t offset = 0; offset + 4 <= image.size(); ++offset) {
      std::vector<uint8_t> damaged = image;
      base::ByteWriter patch(damaged);
      ASSERT_TRUE(patch.PatchU32(offset, value));
      seen.insert(ParseAndFind(damaged));
    }
  }
  EXPECT_TRUE(seen.contains(kErrorSuccess));  // most fields do not matter for RCDATA 7
  EXPECT_TRUE(seen.contains(kErrorBadExeFormat));
}

TEST(PeImage, BrokenHeadersAreNotAnImage) {
  const std::vector<uint8_t> image = testing::ReadTinyPe("tiny64");
  SKIP_WITHOUT(image);
  const struct {
    size_t offset;
    uint32_t value;
  } cases[] = {
      {0x00, 0x00005A4E},  // "NZ"
      {0x3C, 0xFFFFFFF0},  // PE header offset outside the file
      {0x3C, static_cast<uint32_t>(image.size() - 2)},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> damaged = image;
    base::ByteWriter patch(damaged);
    ASSERT_TRUE(patch.PatchU32(c.offset, c.value));
    PeImage pe;
    EXPECT_EQ(pe.Parse(damaged), kErrorBadExeFormat) << "offset " << c.offset;
  }
}

}  // namespace
}  // namespace platform::host
