#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "codec/lznt1.h"
#include "lznt1_hand_made_streams.h"

namespace codec {
namespace {

using test::Bytes;
using test::CompressedChunk;
using test::DecodeCase;
using test::Reference;

struct DecodeResult {
  NtStatus status;
  std::string output;  // what was written, up to finalSize
  bool untouchedPastEnd;
};

// Decodes into a buffer of `outSize` bytes inside a larger guard-filled one.
DecodeResult Decode(const Bytes& input, size_t outSize) {
  constexpr uint8_t kGuard = 0x11;
  Bytes buffer(outSize + 64, kGuard);
  uint32_t finalSize = 0xDEADBEEF;
  const NtStatus status = Lznt1Decompress(std::span(buffer).first(outSize), input, finalSize);
  if (status != kStatusSuccess) {
    EXPECT_EQ(finalSize, 0xDEADBEEF) << "finalSize changed on failure";
    return {status, "", true};
  }
  const std::string output(buffer.begin(), buffer.begin() + finalSize);
  bool untouched = true;
  for (size_t i = finalSize; i < buffer.size(); ++i) untouched = untouched && buffer[i] == kGuard;
  return {status, output, untouched};
}

TEST(Lznt1DecompressTest, HandMadeStreams) {
  for (const DecodeCase& c : test::HandMadeStreams()) {
    const DecodeResult result = Decode(c.input, c.outSize);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.output, c.expected) << c.name;
    EXPECT_TRUE(result.untouchedPastEnd) << c.name;
  }
}

// The displacement field grows by one bit each time the position in the chunk passes a power of
// two (16, 32, ... 2048, strict comparison). At each boundary a reference reaching back to the
// chunk's first byte needs exactly the stated number of bits.
TEST(Lznt1DecompressTest, SplitFollowsThePositionInTheChunk) {
  struct Split {
    unsigned position;
    unsigned displacementBits;
  };
  const Split splits[] = {{1, 4},     {16, 4},    {17, 5},    {32, 5},     {33, 6},
                          {64, 6},    {65, 7},    {128, 7},   {129, 8},    {256, 8},
                          {257, 9},   {512, 9},   {513, 10},  {1024, 10},  {1025, 11},
                          {2048, 11}, {2049, 12}, {3600, 12}};
  for (const Split& split : splits) {
    std::string literals;
    for (unsigned i = 0; i < split.position; ++i) literals += static_cast<char>('A' + i % 23);
    const Bytes stream = CompressedChunk()
                             .Literals(literals)
                             .Token(Reference(split.displacementBits, split.position, 3))
                             .Build();
    std::string expected = literals;
    for (size_t i = 0; i < 3; ++i) expected += expected[i];  // overlaps when position < 3
    const DecodeResult result = Decode(stream, 8192);
    EXPECT_EQ(result.status, kStatusSuccess) << "position " << split.position;
    EXPECT_EQ(result.output, expected) << "position " << split.position;
  }
}

// 12 length bits at the start of a chunk: one token makes 4098 bytes, and the chunk runs past
// 4096 bytes of output, which Wine allows.
TEST(Lznt1DecompressTest, LongestReferenceRunsPastTheChunkSize) {
  const Bytes stream = CompressedChunk().Literals("z").Token(Reference(4, 1, 4098)).Build();
  const DecodeResult result = Decode(stream, 8192);
  EXPECT_EQ(result.status, kStatusSuccess);
  EXPECT_EQ(result.output, std::string(4099, 'z'));
}

}  // namespace
}  // namespace codec
