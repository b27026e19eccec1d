// The process heap until a test sets a limit: from then on every allocation of at least
// `refuseFrom` bytes is refused, as HeapAlloc refuses when memory runs out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "misccommon/heap_buffer.h"

namespace misccommon_fakes {

class RefusingMemory : public MiscCommon::ChannelMemory {
 public:
  size_t refuseFrom = SIZE_MAX;
  size_t refusals = 0;

  void* Allocate(size_t bytes) noexcept override {
    if (bytes >= refuseFrom) {
      ++refusals;
      return nullptr;
    }
    return MiscCommon::ProcessHeap().Allocate(bytes);
  }
  void Free(void* block) noexcept override { MiscCommon::ProcessHeap().Free(block); }
};

}  // namespace misccommon_fakes
