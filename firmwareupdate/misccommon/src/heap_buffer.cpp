/*
 * Owns a zero-filled byte block taken from a ChannelMemory; ProcessHeap supplies a shared nothrow
 * allocator. A refused allocation leaves the data null, which callers test with allocated(). Moves
 * hand over both the block and its allocator and leave the source empty.
 */
#include "misccommon/heap_buffer.h"

#include <cstring>
#include <new>
#include <utility>

namespace MiscCommon {
namespace {

class NothrowHeap final : public ChannelMemory {
 public:
  void* Allocate(size_t bytes) noexcept override { return ::operator new(bytes, std::nothrow); }
  void Free(void* block) noexcept override { ::operator delete(block); }
};

}  // namespace

ChannelMemory& ProcessHeap() {
  static NothrowHeap heap;
  return heap;
}

// size_ is kept even when the allocation is refused.
HeapBuffer::HeapBuffer(ChannelMemory& memory, size_t size) : memory_(&memory), size_(size) {
  if (size == 0) return;
  data_ = static_cast<uint8_t*>(memory.Allocate(size));
  if (data_ != nullptr) std::memset(data_, 0, size);
}

HeapBuffer::~HeapBuffer() { Release(); }

HeapBuffer::HeapBuffer(HeapBuffer&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

HeapBuffer& HeapBuffer::operator=(HeapBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    memory_ = std::exchange(other.memory_, nullptr);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void HeapBuffer::Release() noexcept {
  // Freed through the allocator that supplied the block.
  if (data_ != nullptr) memory_->Free(data_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace MiscCommon
