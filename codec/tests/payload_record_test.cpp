#include "codec/payload_record.h"

#include <gtest/gtest.h>

#include <string>

#include "codec/crc32_bzip2.h"
#include "codec/testing/test_data.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

uint32_t ReadU32(const Bytes& bytes, size_t offset) {
  return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) | (uint32_t{bytes[offset + 3]} << 24);
}

// The default settings file the program carries as payload 3000.
const std::string kSettings = "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n";

TEST(PayloadRecordTest, HeaderHoldsCrcAndSizeAndTheDataExpandsBack) {
  const Bytes settings(kSettings.begin(), kSettings.end());
  const Bytes samples[] = {settings, Bytes{}, codec::testing::MakeFirmwareLikeImage(300000, 2)};
  for (const Bytes& data : samples) {
    const Bytes record = BuildPayloadRecord(data);
    ASSERT_GE(record.size(), kRecordHeaderSize);
    EXPECT_EQ(ReadU32(record, 0), codec::ComputeCrc32Bzip2(data));
    EXPECT_EQ(ReadU32(record, 4), data.size());
    Bytes expanded;
    EXPECT_EQ(ExpandPayloadRecord(record, expanded), RecordError::kNone);
    EXPECT_EQ(expanded, data);
  }
  EXPECT_EQ(settings.size(), 55u);
}

TEST(PayloadRecordTest, DamagedRecordsAreRejected) {
  const Bytes settings(kSettings.begin(), kSettings.end());
  const Bytes good = BuildPayloadRecord(settings);
  struct Damage {
    const char* name;
    Bytes record;
    RecordError expected;
  };
  Bytes sizeTooLarge = good;
  sizeTooLarge[4] = static_cast<uint8_t>(sizeTooLarge[4] + 1);
  Bytes badCrc = good;
  badCrc[0] ^= 0x01;
  Bytes flippedData = good;
  flippedData[kRecordHeaderSize + 5] ^= 0x20;  // a literal inside the first chunk
  Bytes truncatedStream(good.begin(), good.end() - 1);
  const Damage damages[] = {
      {"seven bytes", Bytes(good.begin(), good.begin() + 7), RecordError::kTooSmall},
      {"size field too large", sizeTooLarge, RecordError::kSizeMismatch},
      {"crc field changed", badCrc, RecordError::kBadCrc},
      {"byte flipped in the stream", flippedData, RecordError::kBadCrc},
      {"stream cut short", truncatedStream, RecordError::kBadStream},
  };
  for (const Damage& damage : damages) {
    Bytes expanded;
    EXPECT_EQ(ExpandPayloadRecord(damage.record, expanded), damage.expected) << damage.name;
  }
}

}  // namespace
}  // namespace codec
