// RtlDecompressBuffer on the host: the codec's LZNT1 decoder, always available.
#pragma once

#include "platform/decompressor.h"

namespace platform::host {

class HostDecompressor : public Decompressor {
 public:
  bool Available() override { return true; }
  NtStatus Decompress(uint16_t format, std::span<uint8_t> out, std::span<const uint8_t> in,
                      uint32_t& finalSize) override;
};

}  // namespace platform::host
