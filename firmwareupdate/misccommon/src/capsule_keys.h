// Key material of the capsule-0040 session, guarded by CMiscCommon's lock.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "misccommon/misc_common.h"

namespace MiscCommon {

struct CMiscCommon::CapsuleKeys {
  std::vector<uint8_t> publicBlob;   // own ECCPUBLICBLOB, at most 512 bytes
  std::vector<uint8_t> privateBlob;  // own ECCPRIVATEBLOB, at most 512 bytes
  std::vector<uint8_t> secret;       // SHA-512 HASH KDF output, at most 128 bytes
  uint32_t keyBytes = 0;             // the provider's largest AES key length / 8
  ChannelKey application;            // requests
  ChannelKey driver;                 // replies

  ~CapsuleKeys();
};

void WipeBytes(std::vector<uint8_t>& bytes);

// The Cng port hands its output in a vector that it sizes itself (a size query included); a
// refused allocation there becomes a status instead of leaving the channel as an exception.
template <typename Call>
platform::NtStatus WithoutThrowing(Call&& call) noexcept {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return platform::kStatusNoMemory;
  }
}

}  // namespace MiscCommon
