// A misc function packet on the heap: the 8-byte header (function low byte, group, request
// length, reply length, reserved) and room for the larger of the two lengths.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "base/byte_reader.h"

namespace MiscCommon {

class MiscPacket {
 public:
  // Lengths include the header and must fit 16 bits (the wrappers check their arguments first).
  MiscPacket(uint16_t function, size_t requestLength, size_t replyLength) {
    base::ByteWriter writer(bytes_);
    writer.U8(static_cast<uint8_t>(function & 0xFF));
    writer.U8(static_cast<uint8_t>(function >> 8));
    writer.U16(static_cast<uint16_t>(requestLength));
    writer.U16(static_cast<uint16_t>(replyLength));
    writer.U16(0);
    writer.Fill(0, std::max({requestLength, replyLength, size_t{8}}) - 8);
  }

  void PutU8(size_t offset, uint8_t value) {
    if (offset < bytes_.size()) bytes_[offset] = value;
  }
  void PutU16(size_t offset, uint16_t value) { base::ByteWriter(bytes_).PatchU16(offset, value); }
  void PutU32(size_t offset, uint32_t value) { base::ByteWriter(bytes_).PatchU32(offset, value); }
  void PutBytes(size_t offset, std::span<const uint8_t> data) {
    if (offset > bytes_.size() || data.size() > bytes_.size() - offset) return;
    std::ranges::copy(data, bytes_.begin() + static_cast<ptrdiff_t>(offset));
  }

  uint8_t U8(size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
  uint16_t U16(size_t offset) const { return base::ReadU16At(bytes_, offset).value_or(0); }
  uint32_t U32(size_t offset) const { return base::ReadU32At(bytes_, offset).value_or(0); }
  // Copies up to out.size() bytes from `offset`, never past the packet.
  void CopyOut(size_t offset, std::span<uint8_t> out) const {
    if (offset >= bytes_.size()) return;
    const size_t count = std::min(out.size(), bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<ptrdiff_t>(offset), count, out.begin());
  }

  std::vector<uint8_t>& bytes() { return bytes_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace MiscCommon
