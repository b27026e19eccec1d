#include "win32_decompressor.h"

#include <limits>

#include "win32_api.h"

namespace platform::win32 {
namespace {

constexpr NtStatus kStatusProcedureNotFound = static_cast<NtStatus>(0xC000007A);

bool FitsUlong(size_t size) { return size <= std::numeric_limits<uint32_t>::max(); }

}  // namespace

Win32Decompressor::Win32Decompressor() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!ntdll) return;
  // Through a generic function pointer: GCC rejects a direct cast between unrelated signatures.
  const auto routine = reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlDecompressBuffer"));
  decompressBuffer_ = reinterpret_cast<RtlDecompressBufferFn>(routine);
}

bool Win32Decompressor::Available() { return decompressBuffer_ != nullptr; }

NtStatus Win32Decompressor::Decompress(uint16_t format, std::span<uint8_t> out, std::span<const uint8_t> in,
                                       uint32_t& finalSize) {
  if (!decompressBuffer_) return kStatusProcedureNotFound;
  if (!FitsUlong(out.size()) || !FitsUlong(in.size())) return kStatusInvalidParameter;
  finalSize = 0;
  return decompressBuffer_(format, out.data(), static_cast<uint32_t>(out.size()), in.data(),
                           static_cast<uint32_t>(in.size()), &finalSize);
}

}  // namespace platform::win32
