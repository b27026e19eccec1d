#include "platform/host/host_decompressor.h"

#include "codec/lznt1.h"

namespace platform::host {

NtStatus HostDecompressor::Decompress(uint16_t format, std::span<uint8_t> out, std::span<const uint8_t> in,
                                      uint32_t& finalSize) {
  if (format != kCompressionFormatLznt1) return kStatusUnsupportedCompression;
  return codec::Lznt1Decompress(out, in, finalSize);
}

}  // namespace platform::host
