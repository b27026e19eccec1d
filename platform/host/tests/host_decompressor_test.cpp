#include "platform/host/host_decompressor.h"

#include <gtest/gtest.h>

#include <vector>

#include "codec/lznt1.h"

namespace platform::host {
namespace {

TEST(HostDecompressor, ExpandsLznt1AndRefusesOtherFormats) {
  HostDecompressor decompressor;
  ASSERT_TRUE(decompressor.Available());
  const std::vector<uint8_t> data(10000, 0x5A);
  const std::vector<uint8_t> packed = codec::Lznt1Compress(data);
  std::vector<uint8_t> out(data.size());
  uint32_t finalSize = 0;
  ASSERT_EQ(decompressor.Decompress(kCompressionFormatLznt1, out, packed, finalSize), kStatusSuccess);
  EXPECT_EQ(finalSize, data.size());
  EXPECT_EQ(out, data);
  EXPECT_EQ(decompressor.Decompress(3, out, packed, finalSize), kStatusUnsupportedCompression);
  const std::vector<uint8_t> truncated(packed.begin(), packed.begin() + 3);
  EXPECT_EQ(decompressor.Decompress(kCompressionFormatLznt1, out, truncated, finalSize), kStatusBadCompressionBuffer);
}

}  // namespace
}  // namespace platform::host
