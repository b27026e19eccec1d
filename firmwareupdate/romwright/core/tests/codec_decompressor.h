// A Decompressor backed by the codec's LZNT1 decoder, which can also be made unavailable (as when
// ntdll's routine cannot be resolved).
#pragma once

#include "codec/lznt1.h"
#include "platform/decompressor.h"

namespace romwright::testing_support {

class CodecDecompressor : public platform::Decompressor {
 public:
  bool available = true;

  bool Available() override { return available; }
  platform::NtStatus Decompress(uint16_t format, std::span<uint8_t> out, std::span<const uint8_t> in,
                                uint32_t& finalSize) override {
    if (format != platform::kCompressionFormatLznt1) return platform::kStatusUnsupportedCompression;
    return codec::Lznt1Decompress(out, in, finalSize);
  }
};

}  // namespace romwright::testing_support
