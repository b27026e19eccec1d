#include "base/byte_reader.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(ByteReaderTest, ReadsLittleEndianValues) {
  const uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12};
  ByteReader r(data);
  EXPECT_EQ(0x01, r.U8());
  EXPECT_EQ(0x0302, r.U16());
  EXPECT_EQ(0x060504u, r.U24());
  EXPECT_EQ(0x0A090807u, r.U32());
  EXPECT_EQ(0x1211100F0E0D0C0Bull, r.U64());
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(0u, r.remaining());
}

TEST(ByteReaderTest, ShortReadFailsStickyAndConsumesNothing) {
  const uint8_t data[] = {1, 2, 3};
  ByteReader r(data);
  EXPECT_EQ(0x0201, r.U16());
  EXPECT_EQ(0u, r.U32());
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(2u, r.offset());
  EXPECT_EQ(0, r.U8());  // sticky: even a fitting read fails now
  EXPECT_TRUE(r.Bytes(1).empty());
}

TEST(ByteReaderTest, SkipSeekAndHugeCountsDoNotOverflow) {
  const uint8_t data[] = {1, 2, 3, 4};
  ByteReader r(data);
  r.Skip(SIZE_MAX);
  EXPECT_FALSE(r.ok());
  ByteReader s(data);
  s.Seek(4);
  EXPECT_TRUE(s.ok());
  s.Seek(5);
  EXPECT_FALSE(s.ok());
}

TEST(ByteReaderTest, ReadAtChecksBounds) {
  const uint8_t data[] = {0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(0x12345678u, ReadU32At(data, 0).value());
  EXPECT_FALSE(ReadU32At(data, 1).has_value());
  EXPECT_FALSE(ReadU16At(data, SIZE_MAX).has_value());
  EXPECT_EQ(0x1234u, ReadU16At(data, 2).value());
}

TEST(ByteWriterTest, WritesAndPatchesWithinBounds) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.U32(0);
  w.U16(0xBEEF);
  w.U24(0x010203);
  w.U8(9);
  w.Fill(0xFF, 2);
  EXPECT_TRUE(w.PatchU32(0, 0xDEADBEEF));
  EXPECT_FALSE(w.PatchU32(9, 1));
  EXPECT_FALSE(w.PatchU16(SIZE_MAX, 1));
  const std::vector<uint8_t> expected = {0xEF, 0xBE, 0xAD, 0xDE, 0xEF, 0xBE, 0x03, 0x02, 0x01, 9, 0xFF, 0xFF};
  EXPECT_EQ(expected, out);
}

}  // namespace
}  // namespace base
