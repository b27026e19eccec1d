#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "codec/lznt1.h"
#include "codec/testing/test_data.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

struct Sample {
  std::string name;
  Bytes data;
};

std::vector<Sample> VariedSamples() {
  std::vector<Sample> samples;
  for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{1} << 20}) {
    std::string suffix(" ");
    suffix += std::to_string(size);
    samples.push_back({"zeros" + suffix, Bytes(size, 0)});
    samples.push_back({"random" + suffix, testing::MakeRandomBytes(size, size + 1)});
    samples.push_back({"text" + suffix, testing::MakeTextTables(size, size + 2)});
    samples.push_back({"code" + suffix, testing::MakeCodeLike(size, size + 3)});
    samples.push_back({"mixed" + suffix, testing::MakeFirmwareLikeImage(size, size + 4)});
  }
  return samples;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Expands into `outSize` bytes followed by guard bytes; returns the bytes written.
Bytes Expand(const Bytes& stream, size_t outSize, NtStatus& status, bool& guardIntact) {
  constexpr uint8_t kGuard = 0x5A;
  Bytes buffer(outSize + 32, kGuard);
  uint32_t finalSize = 0;
  status = Lznt1Decompress(std::span(buffer).first(outSize), stream, finalSize);
  guardIntact = true;
  for (size_t i = finalSize; i < buffer.size(); ++i) guardIntact = guardIntact && buffer[i] == kGuard;
  buffer.resize(status == kStatusSuccess ? finalSize : 0);
  return buffer;
}

TEST(Lznt1CompressTest, RoundTripsVariedData) {
  for (const Sample& sample : VariedSamples()) {
    const Bytes stream = Lznt1Compress(sample.data);
    for (size_t extra : {0u, 100u}) {  // exact size, as payloads are loaded, and a larger buffer
      NtStatus status;
      bool guardIntact;
      const Bytes expanded = Expand(stream, sample.data.size() + extra, status, guardIntact);
      EXPECT_EQ(status, kStatusSuccess) << sample.name;
      EXPECT_TRUE(expanded == sample.data) << sample.name << " extra " << extra;
      EXPECT_TRUE(guardIntact) << sample.name;
    }
  }
}

// Every chunk carries signature 3 and stands for 4096 bytes except the last; chunks that do not
// shrink are stored.
TEST(Lznt1CompressTest, ChunksAreWellFormed) {
  struct Expectation {
    std::string name;
    Bytes data;
    bool anyStored;
    bool anyCompressed;
  };
  const Expectation expectations[] = {
      {"random", testing::MakeRandomBytes(3 * 4096 + 10, 5), true, false},
      {"zeros", Bytes(3 * 4096 + 10, 0), false, true},
      {"mixed", Concat({testing::MakeCodeLike(5 * 4096, 6), testing::MakeRandomBytes(5 * 4096, 7),
                        Bytes(5 * 4096, 0xFF)}), true, true},
  };
  for (const Expectation& e : expectations) {
    const Bytes stream = Lznt1Compress(e.data);
    bool anyStored = false;
    bool anyCompressed = false;
    size_t offset = 0;
    size_t chunks = 0;
    while (offset + 2 <= stream.size()) {
      const unsigned header = stream[offset] | (stream[offset + 1] << 8);
      EXPECT_EQ(header & 0x7000, 0x3000u) << e.name << " chunk " << chunks;
      const size_t bodySize = (header & 0xFFF) + 1;
      if (header & 0x8000) {
        anyCompressed = true;
        EXPECT_LT(bodySize, 4096u) << e.name;
      } else {
        anyStored = true;
        const size_t expected = std::min<size_t>(4096, e.data.size() - chunks * 4096);
        EXPECT_EQ(bodySize, expected) << e.name << " chunk " << chunks;
      }
      offset += 2 + bodySize;
      ++chunks;
    }
    EXPECT_EQ(offset, stream.size()) << e.name;
    EXPECT_EQ(chunks, (e.data.size() + 4095) / 4096) << e.name;
    EXPECT_EQ(anyStored, e.anyStored) << e.name;
    EXPECT_EQ(anyCompressed, e.anyCompressed) << e.name;
  }
  EXPECT_EQ(Lznt1Compress({}), (Bytes{0, 0}));
}

// Output buffers that end anywhere, including inside long matches and near chunk ends: the
// decoder stops exactly there and writes nothing beyond.
TEST(Lznt1CompressTest, ExpandsIntoAnyShorterBuffer) {
  const Bytes data = testing::MakeFirmwareLikeImage(48 * 1024, 9);
  const Bytes stream = Lznt1Compress(data);
  for (size_t size : {1u, 7u, 31u, 32u, 33u, 100u, 4095u, 4096u, 4097u, 8191u, 30000u, 49151u}) {
    NtStatus status;
    bool guardIntact;
    const Bytes expanded = Expand(stream, size, status, guardIntact);
    EXPECT_EQ(status, kStatusSuccess) << size;
    EXPECT_TRUE(expanded == Bytes(data.begin(), data.begin() + size)) << size;
    EXPECT_TRUE(guardIntact) << size;
  }
}

// A maximum-engine LZNT1 compressor makes about 58 % of a firmware image; an optimal parse over
// exhaustive matches can only do as well or better on the same data.
TEST(Lznt1CompressTest, RatioOnFirmwareLikeImage) {
  const Bytes image = testing::MakeFirmwareLikeImage(4 << 20, 1);
  const double ratio = static_cast<double>(Lznt1Compress(image).size()) / static_cast<double>(image.size());
  RecordProperty("ratio_percent", std::to_string(ratio * 100));
  std::printf("LZNT1 ratio on a 4 MiB firmware-like image: %.2f %%\n", ratio * 100);
  EXPECT_LT(ratio, 0.59);
  EXPECT_GT(ratio, 0.50);  // the sample data itself has drifted
}

}  // namespace
}  // namespace codec
