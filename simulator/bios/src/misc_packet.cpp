/*
 * Reads and writes a misc packet in place through a borrowed span. Reads are bounded by the
 * request length and writes by the reply length, each also clipped to the buffer size. Reads out
 * of range give zero or an empty span. Writes out of range are dropped byte by byte, so a reply
 * field can be partly written.
 */
#include "misc_packet.h"

#include <algorithm>

#include "base/byte_reader.h"

namespace simulator::bios {

// When ReadU16At yields no value, the length counts as 0, so every read or write beyond the header
// is refused.
size_t MiscPacket::requestLength() const { return base::ReadU16At(packet_, 2).value_or(0); }
size_t MiscPacket::replyLength() const { return base::ReadU16At(packet_, 4).value_or(0); }
size_t MiscPacket::RequestEnd() const { return std::min(requestLength(), packet_.size()); }
size_t MiscPacket::ReplyEnd() const { return std::min(replyLength(), packet_.size()); }

std::span<const uint8_t> MiscPacket::Bytes(size_t offset, size_t count) const {
  const size_t end = RequestEnd();
  // Written as count > end - offset so that offset + count cannot overflow. For example, end 12,
  // offset 10 and count 4 give an empty span.
  if (offset > end || count > end - offset) return {};
  return std::span<const uint8_t>(packet_).subspan(offset, count);
}

uint8_t MiscPacket::U8(size_t offset) const {
  const std::span<const uint8_t> bytes = Bytes(offset, 1);
  return bytes.empty() ? 0 : bytes[0];
}

uint16_t MiscPacket::U16(size_t offset) const { return base::ReadU16At(Bytes(offset, 2), 0).value_or(0); }
uint32_t MiscPacket::U32(size_t offset) const { return base::ReadU32At(Bytes(offset, 4), 0).value_or(0); }

void MiscPacket::ClearReply() {
  const size_t end = ReplyEnd();
  // Only bytes from 8 to the reply end are cleared; the header, status byte included, is left as
  // it is.
  if (end > kPacketHeader) std::fill(packet_.begin() + kPacketHeader, packet_.begin() + static_cast<ptrdiff_t>(end), 0);
}

void MiscPacket::PutBytes(size_t offset, std::span<const uint8_t> bytes) {
  const size_t end = ReplyEnd();
  // Each byte is checked alone. For example, with reply end 10, a Put32 at 8 writes two bytes and
  // drops the other two.
  for (size_t i = 0; i < bytes.size() && offset + i < end; ++i) packet_[offset + i] = bytes[i];
}

void MiscPacket::PutWords(size_t offset, std::span<const uint16_t> words) {
  for (size_t i = 0; i < words.size(); ++i) Put16(offset + 2 * i, words[i]);
}

void MiscPacket::PutText(size_t offset, std::string_view text, size_t width) {
  for (size_t i = 0; i < std::min(text.size(), width); ++i) Put8(offset + i, static_cast<uint8_t>(text[i]));
}

void MiscPacket::Put8(size_t offset, uint8_t value) { PutBytes(offset, std::span<const uint8_t>(&value, 1)); }

void MiscPacket::Put16(size_t offset, uint16_t value) {
  const uint8_t bytes[] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  PutBytes(offset, bytes);
}

void MiscPacket::Put32(size_t offset, uint32_t value) {
  Put16(offset, static_cast<uint16_t>(value));
  Put16(offset + 2, static_cast<uint16_t>(value >> 16));
}

void MiscPacket::Put64(size_t offset, uint64_t value) {
  Put32(offset, static_cast<uint32_t>(value));
  Put32(offset + 4, static_cast<uint32_t>(value >> 32));
}

}  // namespace simulator::bios
