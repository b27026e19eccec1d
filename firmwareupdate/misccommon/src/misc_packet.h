// A misc function packet on the channel's heap: the 8-byte header (function low byte, group,
// request length, reply length, reserved) and room for the larger of the two lengths.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "base/byte_reader.h"
#include "misccommon/heap_buffer.h"

namespace MiscCommon {

class MiscPacket {
 public:
  // Lengths include the header and must fit 16 bits (the wrappers check their arguments first).
  // A refused allocation leaves the packet empty (allocated() false); CallPacket reports it.
  MiscPacket(ChannelMemory& memory, uint16_t function, size_t requestLength, size_t replyLength)
      : bytes_(memory, std::max({requestLength, replyLength, size_t{8}})) {
    PutU8(0, static_cast<uint8_t>(function & 0xFF));
    PutU8(1, static_cast<uint8_t>(function >> 8));
    PutU16(2, static_cast<uint16_t>(requestLength));
    PutU16(4, static_cast<uint16_t>(replyLength));
  }

  bool allocated() const { return !bytes_.empty(); }

  void PutU8(size_t offset, uint8_t value) {
    if (offset < bytes_.size()) bytes_[offset] = value;
  }
  void PutU16(size_t offset, uint16_t value) { PutLittleEndian(offset, value, 2); }
  void PutU32(size_t offset, uint32_t value) { PutLittleEndian(offset, value, 4); }
  void PutBytes(size_t offset, std::span<const uint8_t> data) {
    if (offset > bytes_.size() || data.size() > bytes_.size() - offset) return;
    std::ranges::copy(data, bytes_.begin() + offset);
  }

  uint8_t U8(size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
  uint16_t U16(size_t offset) const { return base::ReadU16At(bytes(), offset).value_or(0); }
  uint32_t U32(size_t offset) const { return base::ReadU32At(bytes(), offset).value_or(0); }
  // Copies up to out.size() bytes from `offset`, never past the packet.
  void CopyOut(size_t offset, std::span<uint8_t> out) const {
    if (offset >= bytes_.size()) return;
    const size_t count = std::min(out.size(), bytes_.size() - offset);
    std::copy_n(bytes_.begin() + offset, count, out.begin());
  }

  std::span<uint8_t> bytes() { return bytes_; }
  std::span<const uint8_t> bytes() const { return bytes_; }

 private:
  // All bytes or none, as a write past the packet is a wrapper's mistake.
  void PutLittleEndian(size_t offset, uint32_t value, size_t width) {
    if (offset > bytes_.size() || bytes_.size() - offset < width) return;
    for (size_t b = 0; b < width; ++b) bytes_[offset + b] = static_cast<uint8_t>(value >> (8 * b));
  }

  HeapBuffer bytes_;
};

}  // namespace MiscCommon
