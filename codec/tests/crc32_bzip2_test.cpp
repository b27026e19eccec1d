#include "codec/crc32_bzip2.h"

#include <gtest/gtest.h>

#include <string_view>

#include "codec/testing/test_data.h"

namespace codec {
namespace {

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Crc32Bzip2Test, CheckValueAndEmptyInput) {
  EXPECT_EQ(ComputeCrc32Bzip2(AsBytes("123456789")), 0xFC891918u);
  EXPECT_EQ(ComputeCrc32Bzip2Bytewise(AsBytes("123456789")), 0xFC891918u);
  EXPECT_EQ(ComputeCrc32Bzip2({}), 0u);
}

// Lengths around the 16-byte step and odd start offsets, against the one-table reference.
TEST(Crc32Bzip2Test, SlicedMatchesBytewiseOnAnyLengthAndAlignment) {
  const std::vector<uint8_t> data = testing::MakeRandomBytes(4096, 7);
  for (size_t start : {0u, 1u, 3u, 7u}) {
    for (size_t length : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 255u, 1000u, 4089u}) {
      const std::span<const uint8_t> piece(data.data() + start, length);
      EXPECT_EQ(ComputeCrc32Bzip2(piece), ComputeCrc32Bzip2Bytewise(piece))
          << "start " << start << " length " << length;
    }
  }
}

TEST(Crc32Bzip2Test, IncrementalEqualsOneShotWhereverItIsSplit) {
  const std::vector<uint8_t> data = testing::MakeCodeLike(1000, 3);
  const uint32_t expected = ComputeCrc32Bzip2(data);
  for (size_t split : {0u, 1u, 15u, 16u, 17u, 500u, 999u, 1000u}) {
    Crc32Bzip2 crc;
    crc.Update(std::span(data).first(split));
    crc.Update(std::span(data).subspan(split));
    EXPECT_EQ(crc.Finish(), expected) << "split " << split;
  }
}

}  // namespace
}  // namespace codec
