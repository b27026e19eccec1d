// SHA-1 (FIPS 180-4) and HMAC-SHA-1 (RFC 2104), as the driver session uses them: the random
// source's state, the proofs of both sides and the key-encryption key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace MiscCommon {

using Sha1Digest = std::array<uint8_t, 20>;

class Sha1 {
 public:
  static constexpr size_t kBlockSize = 64;
  static constexpr size_t kDigestSize = 20;

  Sha1() { Reset(); }
  ~Sha1();

  void Reset();
  void Update(std::span<const uint8_t> data);
  // Returns the digest of everything given since the last Reset and starts over.
  Sha1Digest Final();

 private:
  void Compress(std::span<const uint8_t, kBlockSize> block);

  std::array<uint32_t, 5> state_{};
  std::array<uint8_t, kBlockSize> pending_{};
  size_t pendingSize_ = 0;
  uint64_t totalBytes_ = 0;
};

Sha1Digest Sha1Hash(std::span<const uint8_t> data);

// Keys longer than the block size are hashed first.
Sha1Digest HmacSha1(std::span<const uint8_t> key, std::span<const uint8_t> message);

}  // namespace MiscCommon
