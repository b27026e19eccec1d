// The channel's memory for packets, capsules and records. Callers hand it sizes up to a few GiB,
// so a refusal must be an answer, not an exception: it becomes the operation's
// MISC_ERROR_NO_MEMORY with its "HeapAlloc failed." line, as HeapAlloc's null result does on
// Windows. Tests put a refusing source in place of the process heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace MiscCommon {

class ChannelMemory {
 public:
  virtual ~ChannelMemory() = default;
  // `bytes` bytes, or nullptr when refused. Never throws.
  virtual void* Allocate(size_t bytes) noexcept = 0;
  virtual void Free(void* block) noexcept = 0;
};

// operator new (std::nothrow).
ChannelMemory& ProcessHeap();

// Zero-filled bytes owned by one operation. An empty buffer needs no memory and is always
// allocated; otherwise check allocated() before use.
class HeapBuffer {
 public:
  HeapBuffer() = default;
  HeapBuffer(ChannelMemory& memory, size_t size);
  ~HeapBuffer();
  HeapBuffer(HeapBuffer&& other) noexcept;
  HeapBuffer& operator=(HeapBuffer&& other) noexcept;
  HeapBuffer(const HeapBuffer&) = delete;
  HeapBuffer& operator=(const HeapBuffer&) = delete;

  bool allocated() const { return size_ == 0 || data_ != nullptr; }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return data_ ? size_ : 0; }
  bool empty() const { return size() == 0; }
  uint8_t* begin() { return data_; }
  uint8_t* end() { return data_ + size(); }
  const uint8_t* begin() const { return data_; }
  const uint8_t* end() const { return data_ + size(); }
  uint8_t& operator[](size_t i) { return data_[i]; }
  uint8_t operator[](size_t i) const { return data_[i]; }
  operator std::span<uint8_t>() { return {data_, size()}; }
  operator std::span<const uint8_t>() const { return {data_, size()}; }

 private:
  void Release() noexcept;

  ChannelMemory* memory_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace MiscCommon
