// Any input: the decoder must not crash or touch memory outside its buffers (ASan), must keep
// finalSize within the buffer, and what the encoder makes of the input must expand back to it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/lznt1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  // The first byte picks the output size, so that short buffers are explored as well.
  const size_t outSize = size == 0 ? 0 : size_t{data[0]} * 97;
  std::vector<uint8_t> out(outSize);
  uint32_t finalSize = 0;
  if (codec::Lznt1Decompress(out, input, finalSize) == codec::kStatusSuccess && finalSize > outSize) std::abort();

  const std::vector<uint8_t> stream = codec::Lznt1Compress(input);
  std::vector<uint8_t> expanded(size);
  finalSize = 0;
  if (codec::Lznt1Decompress(expanded, stream, finalSize) != codec::kStatusSuccess || finalSize != size ||
      (size != 0 && std::memcmp(expanded.data(), data, size) != 0)) {
    std::abort();
  }
  return 0;
}
