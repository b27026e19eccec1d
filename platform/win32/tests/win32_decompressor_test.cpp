#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::win32 {
namespace {

// One LZNT1 chunk (header 0xB005: compressed, signature 3, 6 data bytes): flags 0x08, the
// literals "abc", then a back reference of offset 3 and length 6 that overlaps its own output.
const std::vector<uint8_t> kAbcTimesThree = {0x05, 0xB0, 0x08, 'a', 'b', 'c', 0x03, 0x20};

TEST(Win32DecompressorTest, NtdllsRoutineExpandsLznt1) {
  Decompressor& decompressor = *ProcessPlatform().decompressor;
  ASSERT_TRUE(decompressor.Available());
  std::vector<uint8_t> out(16);
  uint32_t finalSize = 0;
  ASSERT_EQ(decompressor.Decompress(kCompressionFormatLznt1, out, kAbcTimesThree, finalSize), kStatusSuccess);
  EXPECT_EQ(std::string(out.begin(), out.begin() + finalSize), "abcabcabc");
}

TEST(Win32DecompressorTest, RejectsWhatItCannotExpand) {
  Decompressor& decompressor = *ProcessPlatform().decompressor;
  std::vector<uint8_t> out(16);
  uint32_t finalSize = 0;
  const std::vector<uint8_t> referenceBeforeData = {0x02, 0xB0, 0x01, 0x00, 0x00};
  EXPECT_EQ(decompressor.Decompress(kCompressionFormatLznt1, out, referenceBeforeData, finalSize),
            kStatusBadCompressionBuffer);
  EXPECT_EQ(decompressor.Decompress(0x1234, out, kAbcTimesThree, finalSize), kStatusUnsupportedCompression);
}

}  // namespace
}  // namespace platform::win32
