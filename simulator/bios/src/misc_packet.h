// A misc function packet as the dispatcher hands it to the BIOS: [0] function low byte / status,
// [1] group, [2] uint16 request length, [4] uint16 reply length, [6] reserved, [8] data. Request
// fields are read only within the request length; reply fields are written only within the reply
// length (the packet holds the larger of the two).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace simulator::bios {

inline constexpr size_t kPacketHeader = 8;

class MiscPacket {
 public:
  explicit MiscPacket(std::span<uint8_t> packet) : packet_(packet) {}

  size_t requestLength() const;
  size_t replyLength() const;
  // The request carries at least `request` bytes and the reply may hold `reply` bytes.
  bool Fits(size_t request, size_t reply) const { return requestLength() >= request && replyLength() >= reply; }

  uint8_t U8(size_t offset) const;
  uint16_t U16(size_t offset) const;
  uint32_t U32(size_t offset) const;
  // Request bytes from `offset`; empty when they do not all lie within the request.
  std::span<const uint8_t> Bytes(size_t offset, size_t count) const;

  // Zero-fills the reply data behind the header.
  void ClearReply();
  void Put8(size_t offset, uint8_t value);
  void Put16(size_t offset, uint16_t value);
  void Put32(size_t offset, uint32_t value);
  void Put64(size_t offset, uint64_t value);
  void PutBytes(size_t offset, std::span<const uint8_t> bytes);
  void PutWords(size_t offset, std::span<const uint16_t> words);
  // At most `width` bytes of `text`.
  void PutText(size_t offset, std::string_view text, size_t width);

  void SetStatus(uint8_t status) { packet_[0] = status; }
  uint8_t status() const { return packet_[0]; }

 private:
  size_t RequestEnd() const;
  size_t ReplyEnd() const;
  std::span<uint8_t> packet_;
};

}  // namespace simulator::bios
