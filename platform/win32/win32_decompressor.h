// Decompressor on ntdll's RtlDecompressBuffer, resolved once by name.
#pragma once

#include "platform/decompressor.h"

namespace platform::win32 {

class Win32Decompressor final : public Decompressor {
 public:
  Win32Decompressor();
  bool Available() override;
  NtStatus Decompress(uint16_t format, std::span<uint8_t> out, std::span<const uint8_t> in,
                      uint32_t& finalSize) override;

 private:
  using RtlDecompressBufferFn = NtStatus(__stdcall*)(uint16_t format, uint8_t* out, uint32_t outSize,
                                                     const uint8_t* in, uint32_t inSize, uint32_t* finalSize);
  RtlDecompressBufferFn decompressBuffer_ = nullptr;
};

}  // namespace platform::win32
