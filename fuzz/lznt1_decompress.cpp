// The LZNT1 decoder on any stream: it must stay inside its buffers (the sanitizers watch), report
// no more than it was given room for, and produce the same bytes into a smaller buffer as into a
// larger one, only fewer. Small inputs also go through the encoder and must expand back whole.
//
// Input: one byte that picks the output size, then the stream.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "codec/lznt1.h"

namespace {

// Up to six chunks in steps of 97 bytes (off every power of two), or exactly 1 to 16 chunks.
size_t OutputSize(uint8_t selector) {
  if (selector >= 0xF0) return size_t{selector - 0xEFu} * codec::kLznt1ChunkSize;
  return size_t{selector} * 97;
}

// The encoder searches every match; beyond this the round trip costs more than it finds.
constexpr size_t kRoundTripLimit = 3 * codec::kLznt1ChunkSize;

void CheckDecoding(std::span<const uint8_t> stream, size_t outSize) {
  std::vector<uint8_t> out(outSize);
  uint32_t finalSize = 0xDEADBEEF;
  const codec::NtStatus status = codec::Lznt1Decompress(out, stream, finalSize);
  if (status != codec::kStatusSuccess) {
    if (finalSize != 0xDEADBEEF) std::abort();  // a failure leaves finalSize alone
    return;
  }
  if (finalSize > outSize) std::abort();

  // The output is the expansion cut at the buffer's end: a larger buffer starts with the same bytes.
  std::vector<uint8_t> larger(outSize + codec::kLznt1ChunkSize + 1);
  uint32_t largerSize = 0;
  if (codec::Lznt1Decompress(larger, stream, largerSize) == codec::kStatusSuccess &&
      (largerSize < finalSize || (finalSize != 0 && std::memcmp(larger.data(), out.data(), finalSize) != 0))) {
    std::abort();
  }
}

void CheckRoundTrip(std::span<const uint8_t> data) {
  const std::vector<uint8_t> stream = codec::Lznt1Compress(data);
  std::vector<uint8_t> expanded(data.size());
  uint32_t finalSize = 0;
  if (codec::Lznt1Decompress(expanded, stream, finalSize) != codec::kStatusSuccess || finalSize != data.size() ||
      !std::equal(data.begin(), data.end(), expanded.begin())) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> stream(data + 1, size - 1);
  CheckDecoding(stream, OutputSize(data[0]));
  if (stream.size() <= kRoundTripLimit) CheckRoundTrip(stream);
  return 0;
}
