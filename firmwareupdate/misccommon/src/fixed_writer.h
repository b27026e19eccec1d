// Little-endian writes, in order, into a buffer allocated up front (the channel's heap buffers,
// which cannot grow). A write that does not fit is dropped and marks the writer failed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace MiscCommon {

class FixedWriter {
 public:
  explicit FixedWriter(std::span<uint8_t> out) : out_(out) {}

  void U16(uint16_t v) { LittleEndian(v, 2); }
  void U32(uint32_t v) { LittleEndian(v, 4); }
  void Bytes(std::span<const uint8_t> bytes) {
    if (!Fits(bytes.size())) return;
    std::ranges::copy(bytes, out_.begin() + at_);
    at_ += bytes.size();
  }
  // UTF-16 with its terminator.
  void Text(std::u16string_view text) {
    for (const char16_t unit : text) U16(static_cast<uint16_t>(unit));
    U16(0);
  }

  bool ok() const { return ok_; }
  size_t size() const { return at_; }

 private:
  bool Fits(size_t count) {
    if (count > out_.size() - at_) ok_ = false;
    return ok_;
  }
  void LittleEndian(uint32_t v, size_t width) {
    if (!Fits(width)) return;
    for (size_t b = 0; b < width; ++b) out_[at_++] = static_cast<uint8_t>(v >> (8 * b));
  }

  std::span<uint8_t> out_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace MiscCommon
