// RtlDecompressBuffer from ntdll, looked up by name: it may be missing.
#pragma once

#include <cstdint>
#include <span>

#include "platform/win32_codes.h"

namespace platform {

class Decompressor {
 public:
  virtual ~Decompressor() = default;
  // False when the routine could not be resolved.
  virtual bool Available() = 0;
  // RtlDecompressBuffer(format, out, in, &finalSize).
  virtual NtStatus Decompress(uint16_t format, std::span<uint8_t> out, std::span<const uint8_t> in,
                              uint32_t& finalSize) = 0;
};

}  // namespace platform
