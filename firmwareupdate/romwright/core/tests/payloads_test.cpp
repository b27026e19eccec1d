/*
 * Tests CPayloads, which finds a resource by id and either copies its bytes or expands a
 * compressed payload record through the decompressor, checking the result against the record's
 * CRC. LoadPayload works in two calls: one with an empty buffer to learn the size, then one into a
 * buffer of that size. A failure returns a system error code and logs one line naming the step.
 * ExtractPayloadToFile loads the payload and then writes it to a file. Damaged records are tested
 * case by case and by flipping bytes across the stream.
 */
#include "romwright/core/payloads.h"

#include <gtest/gtest.h>

#include "base/byte_reader.h"
#include "codec/crc32_bzip2.h"
#include "codec/lznt1.h"
#include "codec_decompressor.h"
#include "core_test_support.h"
#include "codec/payload_record.h"

namespace romwright {
namespace {

using testing_support::Bytes;

// 55 bytes: 12 for the section line, then 19 and 24 for the two key lines, matching the expanded
// size the first test expects.
constexpr std::string_view kSettingsText = "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n";
constexpr uint16_t kImageId = 3003;

std::vector<uint8_t> SampleImage() {
  std::vector<uint8_t> image(20000);
  // Runs that compress well between runs that do not, so both chunk kinds occur.
  for (size_t i = 0; i < image.size(); ++i) {
    // i / 512 picks alternate 512-byte blocks: odd blocks repeat i % 7, and even ones mix i with
    // its own shifted bits.
    image[i] = static_cast<uint8_t>((i / 512) % 2 ? i % 7 : (i * 7) ^ (i >> 5));
  }
  return image;
}

class PayloadsTest : public ::testing::Test {
 protected:
  PayloadsTest() {
    // The settings and image ids hold payload records, and the media-settings id holds plain
    // bytes, read with compressed set to false.
    f.resources.AddRcData(kPayloadSettingsFile, codec::BuildPayloadRecord(Bytes(kSettingsText)));
    f.resources.AddRcData(kImageId, codec::BuildPayloadRecord(SampleImage()));
    f.resources.AddRcData(kPayloadSystemMediaSettings, Bytes("raw settings"));
  }

  // Size query, then a load into exactly that many bytes.
  uint32_t Load(uint16_t id, bool compressed, std::vector<uint8_t>& data) {
    uint32_t length = 0;
    // An empty buffer with length 0 is the size query, and on success length holds the needed byte
    // count.
    const uint32_t error = payloads.LoadPayload(u"", {}, length, id, compressed);
    if (error != 0) return error;
    data.assign(length, 0);
    return payloads.LoadPayload(u"", data, length, id, compressed);
  }

  testing_support::CoreFakes f;
  testing_support::CodecDecompressor decompressor;
  CPayloads payloads{{f.resources, decompressor, f.files, f.system, f.log}};
};

TEST_F(PayloadsTest, SettingsPayloadExpandsToTheBuiltInFile) {
  uint32_t length = 0;
  EXPECT_EQ(payloads.LoadPayload(u"", {}, length, kPayloadSettingsFile, true), 0u);
  EXPECT_EQ(length, 55u);
  std::vector<uint8_t> data;
  ASSERT_EQ(Load(kPayloadSettingsFile, true, data), 0u);
  EXPECT_EQ(data, Bytes(kSettingsText));
  // No module handle stays open once the loads finish.
  EXPECT_EQ(f.resources.openModules, 0);
}

TEST_F(PayloadsTest, RawPayloadIsCopiedAsStored) {
  std::vector<uint8_t> data;
  ASSERT_EQ(Load(kPayloadSystemMediaSettings, false, data), 0u);
  EXPECT_EQ(data, Bytes("raw settings"));

  std::vector<uint8_t> small(4);
  // Four bytes against a 12-byte payload: the call fails, writes the needed size back into length
  // and logs one line.
  uint32_t length = 4;
  EXPECT_EQ(payloads.LoadPayload(u"", small, length, kPayloadSystemMediaSettings, false),
            platform::kErrorInsufficientBuffer);
  EXPECT_EQ(length, 12u);
  EXPECT_EQ(f.LoggedTexts(), std::vector<std::u16string>{u"Buffer Size too small"});
}

TEST_F(PayloadsTest, SmallBufferLearnsTheExpandedSize) {
  std::vector<uint8_t> small(10);
  uint32_t length = 10;
  // For a record, the needed size is its expanded size, 20000 here.
  EXPECT_EQ(payloads.LoadPayload(u"", small, length, kImageId, true), platform::kErrorInsufficientBuffer);
  EXPECT_EQ(length, 20000u);
  EXPECT_EQ(f.LoggedTexts(), std::vector<std::u16string>{u"Buffer Size too small"});
}

// Each damaged record fails with ERROR_INVALID_DATA and its line.
TEST_F(PayloadsTest, DamagedRecordsAreRefused) {
  const std::vector<uint8_t> good = codec::BuildPayloadRecord(SampleImage());

  std::vector<uint8_t> biggerSize = good;
  // Bytes 4 to 7 of a record hold its expanded size, and byte 0 lies in its CRC field.
  base::ByteWriter(biggerSize).PatchU32(4, 20001);
  std::vector<uint8_t> smallerSize = good;
  base::ByteWriter(smallerSize).PatchU32(4, 19999);
  std::vector<uint8_t> badCrc = good;
  badCrc[0] ^= 1;

  struct {
    const char* name;
    std::vector<uint8_t> record;
    std::u16string line;
  } cases[] = {
      {"SevenBytes", std::vector<uint8_t>(good.begin(), good.begin() + 7), u"Resource Size too small"},
      {"SizeLargerThanData", biggerSize, u"Failed to Decompress: Data size not match"},
      // The output stops at the buffer, so the data no longer matches its CRC.
      {"SizeSmallerThanData", smallerSize, u"Bad CRC"},
      {"CrcField", badCrc, u"Bad CRC"},
  };
  // The size query returns the patched size, so the load buffer is one byte too large or too
  // small, while the seven-byte record already fails at the query.
  for (const auto& c : cases) {
    testing_support::CoreFakes caseFakes;
    caseFakes.resources.AddRcData(kImageId, c.record);
    CPayloads casePayloads{{caseFakes.resources, decompressor, caseFakes.files, caseFakes.system, caseFakes.log}};
    uint32_t length = 0;
    uint32_t error = casePayloads.LoadPayload(u"", {}, length, kImageId, true);
    if (error == 0) {
      std::vector<uint8_t> data(length);
      error = casePayloads.LoadPayload(u"", data, length, kImageId, true);
    }
    EXPECT_EQ(error, platform::kErrorInvalidData) << c.name;
    EXPECT_EQ(caseFakes.LoggedTexts(), std::vector<std::u16string>{c.line}) << c.name;
  }
}

TEST_F(PayloadsTest, FlippedStreamBytesNeverPassUnnoticed) {
  const std::vector<uint8_t> good = codec::BuildPayloadRecord(SampleImage());
  // The two-byte end marker is left alone: once the output is full, nothing after it matters.
  for (size_t offset = 8; offset < good.size() - 2; offset += 97) {
    testing_support::CoreFakes caseFakes;
    // Offsets start at 8, past the CRC and size fields, and step by 97, so the flips fall across
    // the whole stream.
    std::vector<uint8_t> record = good;
    record[offset] ^= 0x01;  // not 0x10: bits 12-14 of a chunk header are an unchecked signature
    caseFakes.resources.AddRcData(kImageId, record);
    CPayloads casePayloads{{caseFakes.resources, decompressor, caseFakes.files, caseFakes.system, caseFakes.log}};
    std::vector<uint8_t> data(20000);
    uint32_t length = 20000;
    EXPECT_EQ(casePayloads.LoadPayload(u"", data, length, kImageId, true), platform::kErrorInvalidData) << offset;
    const std::vector<std::u16string> texts = caseFakes.LoggedTexts();
    // Whichever check catches the flip, exactly one line is logged.
    ASSERT_EQ(texts.size(), 1u) << offset;
    EXPECT_TRUE(texts[0] == u"Bad CRC" || texts[0] == u"Failed to Decompress" ||
                texts[0] == u"Failed to Decompress: Data size not match")
        << offset;
  }
}

TEST_F(PayloadsTest, MissingDecompressorFails) {
  // With no decompressor, a buffer of the right size still fails with invalid data.
  decompressor.available = false;
  std::vector<uint8_t> data(55);
  uint32_t length = 55;
  EXPECT_EQ(payloads.LoadPayload(u"", data, length, kPayloadSettingsFile, true), platform::kErrorInvalidData);
  EXPECT_EQ(f.LoggedTexts(), std::vector<std::u16string>{u"Failed to Decompress"});
}

TEST_F(PayloadsTest, LookupFailuresAreLoggedWithTheirStep) {
  // Id 3010 fails at the load step and id 3011 at the lock step, both with 1812, while id 3004 is
  // never registered.
  f.resources.FailStep(3010, platform::ResourceStep::Load, 1812);
  f.resources.FailStep(3011, platform::ResourceStep::Lock, 1812);
  struct {
    std::u16string module;
    uint16_t id;
    uint32_t error;
    std::u16string line;
  } cases[] = {
      {u"", 3004, platform::kErrorResourceNameNotFound, u"FindResource: System error 1814.\r"},
      {u"", 3010, 1812, u"LoadResource: System error 1812.\r"},
      {u"", 3011, 1812, u"LockResource/SizeofResource: System error 1812.\r"},
      {u"C:\\other.exe", 3000, platform::kErrorModNotFound, u"GetModuleHandle/LoadLibrary: System error 126.\r"},
  };
  for (const auto& c : cases) {
    testing_support::CoreFakes caseFakes;
    // Copying the fixture's resources carries the injected step failures into each case.
    caseFakes.resources = f.resources;
    CPayloads casePayloads{{caseFakes.resources, decompressor, caseFakes.files, caseFakes.system, caseFakes.log}};
    uint32_t length = 0;
    EXPECT_EQ(casePayloads.LoadPayload(c.module, {}, length, c.id, true), c.error);
    // Each failure line keeps the CR of the logged system text, whose line break adds the empty
    // line after it.
    EXPECT_EQ(caseFakes.LoggedTexts(), (std::vector<std::u16string>{c.line, u""}));
  }
}

TEST_F(PayloadsTest, ExtractWritesThePayloadOverAnyOldFile) {
  const std::u16string path = u"C:\\Temp\\Romwright.ini";
  // The 500-byte old file must end up as exactly the 55 payload bytes, so the old tail cannot
  // survive.
  ASSERT_TRUE(testing_support::WriteFileBytes(f.files, path, std::vector<uint8_t>(500, 'x')));
  EXPECT_EQ(payloads.ExtractPayloadToFile(u"", path, kPayloadSettingsFile, true), 0u);
  EXPECT_EQ(testing_support::ReadFileBytes(f.files, path), Bytes(kSettingsText));
}

TEST_F(PayloadsTest, ExtractReportsLoadAndCreateFailures) {
  // An unknown id fails at lookup, before any file is created.
  EXPECT_EQ(payloads.ExtractPayloadToFile(u"", u"C:\\Temp\\x.bin", 4242, true), platform::kErrorResourceNameNotFound);
  EXPECT_FALSE(f.files.Exists(u"C:\\Temp\\x.bin"));

  const uint32_t error = payloads.ExtractPayloadToFile(u"", u"C:\\NoFolder\\x.bin", kPayloadSettingsFile, true);
  EXPECT_NE(error, 0u);
  const std::vector<std::u16string> texts = f.LoggedTexts();
  ASSERT_GE(texts.size(), 3u);
  // The third logged line reports the create failure with the same code that the call returns.
  EXPECT_EQ(texts[2], base::Format(u"CreateFile for the resource: System error %u.\r", error));
}

}  // namespace
}  // namespace romwright
