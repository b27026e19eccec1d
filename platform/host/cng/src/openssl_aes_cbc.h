// AES-CBC over whole 16-byte blocks with OpenSSL; padding is the caller's, as CNG defines it.
#pragma once

#include <cstdint>
#include <span>

namespace platform::host {

inline constexpr size_t kAesBlockBytes = 16;

// True for the AES key sizes (16, 24 or 32 bytes).
bool IsAesKeySize(size_t bytes);

// `input` is a whole number of blocks and `output` as large; false when OpenSSL fails.
bool AesCbcTransform(bool encrypt, std::span<const uint8_t> key, std::span<const uint8_t, kAesBlockBytes> iv,
                     std::span<const uint8_t> input, std::span<uint8_t> output);

}  // namespace platform::host
