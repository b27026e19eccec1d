// Our LZNT1 encoder and decoder against the system's RtlDecompressBuffer (ntdll, looked up by
// name as the program does; Wine's under the host's Windows tier).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "../lznt1_hand_made_streams.h"
#include "codec/lznt1.h"
#include "codec/testing/test_data.h"

namespace codec {
namespace {

using test::Bytes;

constexpr USHORT kFormatLznt1 = 2;  // COMPRESSION_FORMAT_LZNT1
constexpr uint8_t kGuard = 0x11;

using RtlDecompressBufferFunction = LONG(WINAPI*)(USHORT, PUCHAR, ULONG, PUCHAR, ULONG, PULONG);

RtlDecompressBufferFunction ResolveRtlDecompressBuffer() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return nullptr;
  return reinterpret_cast<RtlDecompressBufferFunction>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlDecompressBuffer")));
}

struct Expansion {
  NtStatus status;
  uint32_t finalSize;
  Bytes buffer;  // the whole buffer, guard bytes after `outSize` included
};

Expansion ExpandWithSystem(const Bytes& stream, size_t outSize) {
  static const RtlDecompressBufferFunction rtlDecompressBuffer = ResolveRtlDecompressBuffer();
  Expansion e{kStatusSuccess, 0xDEADBEEF, Bytes(outSize + 64, kGuard)};
  Bytes input = stream;  // the routine takes a non-const pointer
  input.push_back(0);    // and a valid one even for empty input
  e.status = rtlDecompressBuffer(kFormatLznt1, e.buffer.data(), static_cast<ULONG>(outSize), input.data(),
                                 static_cast<ULONG>(stream.size()), reinterpret_cast<PULONG>(&e.finalSize));
  return e;
}

Expansion ExpandWithOurs(const Bytes& stream, size_t outSize) {
  Expansion e{kStatusSuccess, 0xDEADBEEF, Bytes(outSize + 64, kGuard)};
  e.status = Lznt1Decompress(std::span(e.buffer).first(outSize), stream, e.finalSize);
  return e;
}

TEST(RtlDecompressBufferTest, RoutineIsAvailable) { ASSERT_NE(ResolveRtlDecompressBuffer(), nullptr); }

TEST(RtlDecompressBufferTest, ExpandsWhatOurEncoderMakes) {
  ASSERT_NE(ResolveRtlDecompressBuffer(), nullptr);
  struct Sample {
    std::string name;
    Bytes data;
  };
  std::vector<Sample> samples;
  for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{1} << 20}) {
    std::string suffix(" ");
    suffix += std::to_string(size);
    samples.push_back({"zeros" + suffix, Bytes(size, 0)});
    samples.push_back({"erased" + suffix, Bytes(size, 0xFF)});
    samples.push_back({"random" + suffix, testing::MakeRandomBytes(size, size + 1)});
    samples.push_back({"text" + suffix, testing::MakeTextTables(size, size + 2)});
    samples.push_back({"code" + suffix, testing::MakeCodeLike(size, size + 3)});
  }
  samples.push_back({"firmware-like 4 MiB", testing::MakeFirmwareLikeImage(4 << 20, 1)});

  for (const Sample& sample : samples) {
    const Bytes stream = Lznt1Compress(sample.data);
    const Expansion system = ExpandWithSystem(stream, sample.data.size());
    const Expansion ours = ExpandWithOurs(stream, sample.data.size());
    EXPECT_EQ(system.status, kStatusSuccess) << sample.name;
    EXPECT_EQ(system.finalSize, sample.data.size()) << sample.name;
    EXPECT_TRUE(std::equal(sample.data.begin(), sample.data.end(), system.buffer.begin())) << sample.name;
    EXPECT_EQ(ours.status, system.status) << sample.name;
    EXPECT_EQ(ours.finalSize, system.finalSize) << sample.name;
    EXPECT_TRUE(ours.buffer == system.buffer) << sample.name;
  }
}

void ExpectSameExpansion(const Bytes& stream, size_t outSize, const std::string& name) {
  const Expansion system = ExpandWithSystem(stream, outSize);
  const Expansion ours = ExpandWithOurs(stream, outSize);
  EXPECT_EQ(ours.status, system.status) << name;
  if (system.status == kStatusSuccess && ours.status == kStatusSuccess) {
    EXPECT_EQ(ours.finalSize, system.finalSize) << name;
    EXPECT_TRUE(ours.buffer == system.buffer) << name;
  }
}

TEST(RtlDecompressBufferTest, HandMadeStreamsExpandAlike) {
  ASSERT_NE(ResolveRtlDecompressBuffer(), nullptr);
  for (const test::DecodeCase& c : test::HandMadeStreams()) {
    ExpectSameExpansion(c.input, c.outSize, c.name);
  }
  // Around each power of two, with the right number of displacement bits and the wrong ones:
  // a reference reaching back to the chunk's first byte must be read alike.
  for (unsigned bits = 4; bits <= 12; ++bits) {
    for (unsigned position : {1u << (bits - 1), (1u << (bits - 1)) + 1, 1u << bits}) {
      if (position > 3600) continue;  // literals alone no longer fit a chunk body
      std::string literals;
      for (unsigned i = 0; i < position; ++i) literals += static_cast<char>('A' + i % 23);
      const Bytes stream =
          test::CompressedChunk().Literals(literals).Token(test::Reference(bits, position, 3)).Build();
      ExpectSameExpansion(stream, 8192, "split at " + std::to_string(position) + " with " + std::to_string(bits));
    }
  }
}

// Output buffers that end inside matches, literal runs and chunk boundaries of a real stream.
TEST(RtlDecompressBufferTest, ShortOutputBuffersStopAlike) {
  ASSERT_NE(ResolveRtlDecompressBuffer(), nullptr);
  const Bytes data = testing::MakeFirmwareLikeImage(48 * 1024, 9);
  const Bytes stream = Lznt1Compress(data);
  for (size_t size : {0u, 1u, 7u, 31u, 33u, 100u, 4095u, 4096u, 4097u, 8191u, 30000u, 49151u, 60000u}) {
    ExpectSameExpansion(stream, size, "output of " + std::to_string(size));
  }
}

}  // namespace
}  // namespace codec
