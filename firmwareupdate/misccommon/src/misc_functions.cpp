// The per-function wrappers: each builds its packet, calls it with the default retry, and hands
// back the BIOS status and, when that is 0, the reply fields.
#include <algorithm>

#include "misc_packet.h"
#include "misccommon/misc_common.h"

namespace MiscCommon {
namespace {

constexpr size_t kMaxPacket = 0xFFFF;

bool HasZeroByte(std::span<const uint8_t> text) { return std::ranges::find(text, uint8_t{0}) != text.end(); }

// The whole reply packet, cut to its reply length.
void TakeReply(const MiscPacket& packet, size_t replyLength, std::vector<uint8_t>& reply) {
  reply.assign(packet.bytes().begin(), packet.bytes().begin() + static_cast<ptrdiff_t>(replyLength));
}

}  // namespace

uint32_t CMiscCommon::CallPacket(std::vector<uint8_t>& packet, uint8_t& status) {
  const uint32_t result = CallMiscFunction(packet);
  if (result == MISC_SUCCESS) status = packet[0];
  return result;
}

uint32_t CMiscCommon::MF010C(uint32_t selector, uint8_t& status, uint32_t& value) {
  if (selector > 0xFF) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(0x010C, 32, 32);
  packet.PutU32(8, 0x90);
  packet.PutU32(12, selector);
  packet.PutU32(16, 0x010C0090);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) {
    const uint8_t width = packet.U8(12);
    const uint32_t raw = packet.U32(20);
    value = width >= 32 ? raw : raw & ((1u << width) - 1u);
  }
  return result;
}

uint32_t CMiscCommon::MF0111(uint16_t firstId, uint16_t secondId, std::span<uint8_t> data, uint8_t& status,
                             std::array<uint16_t, 4>& words) {
  if (data.size() > kMaxPacket - 22) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(0x0111, 22, 22 + data.size());
  packet.PutU16(8, firstId);
  packet.PutU16(10, secondId);
  packet.PutU16(20, static_cast<uint16_t>(data.size()));
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) {
    for (size_t i = 0; i < words.size(); ++i) words[i] = packet.U16(12 + 2 * i);
    packet.CopyOut(22, data);
  }
  return result;
}

uint32_t CMiscCommon::MF0116(uint32_t tableIndex, std::span<uint8_t> data, uint8_t& status,
                             uint32_t& returnedLength) {
  if (data.size() > kMaxPacket - 20) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(0x0116, 20, 20 + data.size());
  packet.PutU32(8, tableIndex | 0x80000000u);
  packet.PutU32(12, static_cast<uint32_t>(data.size()));
  packet.PutU32(16, 0);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) {
    returnedLength = packet.U32(12);
    packet.CopyOut(20, data.first(std::min<size_t>(returnedLength, data.size())));
  }
  return result;
}

namespace {

// MF011A/MF011B: [8] name with terminator, then GUID, uint32 attributes, uint16 size, data.
struct VariableLayout {
  size_t guid, attributes, size, data, total;
};
VariableLayout LayoutFor(const std::u16string& name, size_t dataSize) {
  const size_t nameBytes = 2 * name.size() + 2;
  const size_t guid = 8 + nameBytes;
  return {guid, guid + 16, guid + 20, guid + 22, guid + 22 + dataSize};
}
void PutVariableName(MiscPacket& packet, const std::u16string& name) {
  for (size_t i = 0; i < name.size(); ++i) packet.PutU16(8 + 2 * i, static_cast<uint16_t>(name[i]));
}

}  // namespace

uint32_t CMiscCommon::MF011A(const std::u16string& name, const VariableGuid& guid, std::span<uint8_t> data,
                             uint8_t& status, uint32_t& attributes, uint16_t& dataSize) {
  const VariableLayout layout = LayoutFor(name, data.size());
  if (layout.total > kMaxPacket) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(0x011A, layout.total, layout.total);
  PutVariableName(packet, name);
  packet.PutBytes(layout.guid, guid);
  packet.PutU16(layout.size, static_cast<uint16_t>(data.size()));
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) {
    attributes = packet.U32(layout.attributes);
    dataSize = packet.U16(layout.size);
    packet.CopyOut(layout.data, data.first(std::min<size_t>(dataSize, data.size())));
  }
  return result;
}

uint32_t CMiscCommon::MF011B(const std::u16string& name, const VariableGuid& guid, uint32_t attributes,
                             std::span<const uint8_t> data, uint8_t& status) {
  const VariableLayout layout = LayoutFor(name, data.size());
  if (layout.total > kMaxPacket) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(0x011B, layout.total, layout.total);
  PutVariableName(packet, name);
  packet.PutBytes(layout.guid, guid);
  packet.PutU32(layout.attributes, attributes);
  packet.PutU16(layout.size, static_cast<uint16_t>(data.size()));
  packet.PutBytes(layout.data, data);
  return CallPacket(packet.bytes(), status);
}

uint32_t CMiscCommon::MF011F(uint8_t& status, std::vector<uint8_t>& reply) {
  MiscPacket packet(0x011F, 10, 80);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) TakeReply(packet, 80, reply);
  return result;
}

uint32_t CMiscCommon::MF0120(std::span<uint8_t> data, uint8_t& status, uint16_t& word10, uint16_t& word12) {
  if (data.data() == nullptr || data.empty() || data.size() > kMaxPacket - 16) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(0x0120, 16, 16 + data.size());
  packet.PutU16(8, 0);
  packet.PutU16(14, static_cast<uint16_t>(data.size()));
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) {
    word10 = packet.U16(10);
    word12 = packet.U16(12);
    packet.CopyOut(16, data);
  }
  return result;
}

uint32_t CMiscCommon::MF020F(uint8_t& status, std::array<uint8_t, 5>& version) {
  MiscPacket packet(0x020F, 8, 16);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) packet.CopyOut(9, version);
  return result;
}

uint32_t CMiscCommon::MF021B(uint8_t ecAddress, uint8_t& status, uint8_t& value) {
  MiscPacket packet(0x021B, 9, 9);
  packet.PutU8(8, ecAddress);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) value = packet.U8(8);
  return result;
}

uint32_t CMiscCommon::MF021D(uint8_t ecAddress, uint8_t& status, uint16_t& value) {
  MiscPacket packet(0x021D, 9, 10);
  packet.PutU8(8, ecAddress);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) value = packet.U16(8);
  return result;
}

uint32_t CMiscCommon::MF021E(const std::array<uint8_t, 4>& request, uint8_t& status, std::array<uint8_t, 4>& reply) {
  MiscPacket packet(0x021E, 12, 12);
  packet.PutBytes(8, request);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) packet.CopyOut(8, reply);
  return result;
}

uint32_t CMiscCommon::MF0248(uint16_t batteryIndex, uint8_t& status, std::array<uint16_t, 5>& words) {
  MiscPacket packet(0x0248, 10, 18);
  packet.PutU16(8, batteryIndex);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) {
    for (size_t i = 0; i < words.size(); ++i) words[i] = packet.U16(8 + 2 * i);
  }
  return result;
}

namespace {

uint32_t ReadWords(CMiscCommon& channel, uint16_t function, size_t requestLength, size_t replyLength,
                   uint8_t& status, std::span<uint16_t> words) {
  MiscPacket packet(function, requestLength, replyLength);
  const uint32_t result = channel.CallMiscFunction(packet.bytes());
  if (result != MISC_SUCCESS) return result;
  status = packet.U8(0);
  if (status == 0) {
    for (size_t i = 0; i < words.size(); ++i) words[i] = packet.U16(8 + 2 * i);
  }
  return result;
}

}  // namespace

uint32_t CMiscCommon::MF02B0(uint8_t& status, std::array<uint16_t, 4>& words) {
  return ReadWords(*this, 0x02B0, 8, 16, status, words);
}

uint32_t CMiscCommon::MF02B3(uint8_t& status, std::array<uint16_t, 2>& words) {
  return ReadWords(*this, 0x02B3, 12, 12, status, words);
}

uint32_t CMiscCommon::MF02E1(uint8_t& status, std::array<uint16_t, 4>& words) {
  return ReadWords(*this, 0x02E1, 8, 16, status, words);
}

uint32_t CMiscCommon::MF02E3(uint8_t& status, uint8_t& acStatus) {
  MiscPacket packet(0x02E3, 8, 9);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) acStatus = packet.U8(8);
  return result;
}

uint32_t CMiscCommon::MF0304(uint8_t& status, std::vector<uint8_t>& reply) {
  MiscPacket packet(0x0304, 8, 18);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) TakeReply(packet, 18, reply);
  return result;
}

uint32_t CMiscCommon::MF0305(uint16_t selector, std::span<uint8_t> data, uint8_t& status) {
  if (data.data() == nullptr || data.size() < 2 || data.size() > kMaxPacket - 10) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(0x0305, 10, 10 + data.size());
  packet.PutU16(8, selector);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) packet.CopyOut(10, data);
  return result;
}

uint32_t CMiscCommon::MF0307(uint16_t selector, std::span<const uint8_t> text, uint8_t& status) {
  if (text.data() == nullptr || !HasZeroByte(text) || text.size() > kMaxPacket - 10) {
    return MISC_ERROR_INVALID_PARAMETER;
  }
  MiscPacket packet(0x0307, 10 + text.size(), 8);
  packet.PutU16(8, selector);
  packet.PutBytes(10, text);
  return CallPacket(packet.bytes(), status);
}

uint32_t CMiscCommon::MF0308(uint8_t& status, std::array<uint8_t, 16>& data) {
  MiscPacket packet(0x0308, 8, 24);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) packet.CopyOut(8, data);
  return result;
}

uint32_t CMiscCommon::MF030B(uint8_t& status, std::vector<uint8_t>& reply) {
  MiscPacket packet(0x030B, 10, 32);
  packet.PutU16(8, 0);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) TakeReply(packet, 32, reply);
  return result;
}

uint32_t CMiscCommon::MF030D(uint16_t word10, uint16_t word12, std::span<const uint8_t> text, uint8_t& status) {
  try {
    // The text check raises the result code and this wrapper turns it back into a return value.
    if (!HasZeroByte(text) || text.size() > kMaxPacket - 14) throw MISC_ERROR_INVALID_PARAMETER;
  } catch (tag_MISC_ERROR error) {
    return error;
  }
  MiscPacket packet(0x030D, 14 + text.size(), 8);
  packet.PutU16(8, 1);
  packet.PutU16(10, word10);
  packet.PutU16(12, word12);
  packet.PutBytes(14, text);
  return CallPacket(packet.bytes(), status);
}

uint32_t CMiscCommon::MF030F(uint16_t word10, uint16_t word12, uint8_t& status) {
  MiscPacket packet(0x030F, 14, 8);
  packet.PutU16(8, 3);
  packet.PutU16(10, word10);
  packet.PutU16(12, word12);
  return CallPacket(packet.bytes(), status);
}

uint32_t CMiscCommon::MF1300(uint8_t& status, std::vector<uint8_t>& reply) {
  MiscPacket packet(0x1300, 8, 26);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) TakeReply(packet, 26, reply);
  return result;
}

uint32_t CMiscCommon::MF1301(uint16_t flag, uint32_t offset, std::span<const uint8_t> chunk, uint8_t& status) {
  if (chunk.size() > kMaxPacket - 16) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(0x1301, 16 + chunk.size(), 8);
  packet.PutU16(8, flag);
  packet.PutU16(10, static_cast<uint16_t>(chunk.size()));
  packet.PutU32(12, offset);
  packet.PutBytes(16, chunk);
  return CallPacket(packet.bytes(), status);
}

uint32_t CMiscCommon::MF1302(uint8_t& status, std::vector<uint8_t>& reply) {
  MiscPacket packet(0x1302, 12, 128);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) TakeReply(packet, 128, reply);
  return result;
}

namespace {

uint32_t SendFlags(CMiscCommon& channel, uint16_t function, uint32_t flags, uint8_t& status) {
  MiscPacket packet(function, 12, 8);
  packet.PutU32(8, flags);
  const uint32_t result = channel.CallMiscFunction(packet.bytes());
  if (result == MISC_SUCCESS) status = packet.U8(0);
  return result;
}

}  // namespace

uint32_t CMiscCommon::MF1303(uint32_t flags, uint8_t& status) { return SendFlags(*this, 0x1303, flags, status); }
uint32_t CMiscCommon::MF1304(uint32_t flags, uint8_t& status) { return SendFlags(*this, 0x1304, flags, status); }
uint32_t CMiscCommon::MF1306(uint32_t flags, uint8_t& status) { return SendFlags(*this, 0x1306, flags, status); }

uint32_t CMiscCommon::MF1305(uint8_t& status, std::vector<uint8_t>& reply) {
  MiscPacket packet(0x1305, 12, 22);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) TakeReply(packet, 22, reply);
  return result;
}

uint32_t CMiscCommon::MF1307(uint8_t& status) {
  MiscPacket packet(0x1307, 12, 12);
  return CallPacket(packet.bytes(), status);
}

uint32_t CMiscCommon::MF1308(uint16_t subFunction, uint16_t index, uint8_t& status, std::vector<uint8_t>& reply) {
  // Reply length by sub-function: BIOS, ME, battery, LPC EC, base EC, eSPI EC, USB-PD.
  constexpr size_t kReplyLengths[] = {80, 28, 26, 20, 20, 20, 76};
  if (subFunction >= std::size(kReplyLengths)) return MISC_ERROR_INVALID_PARAMETER;
  const size_t replyLength = kReplyLengths[subFunction];
  MiscPacket packet(0x1308, 12, replyLength);
  packet.PutU16(8, subFunction);
  packet.PutU16(10, index);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) TakeReply(packet, replyLength, reply);
  return result;
}

uint32_t CMiscCommon::MF1309(uint32_t subFunction, uint32_t type, uint32_t value, uint8_t& status,
                             uint32_t& resultValue) {
  MiscPacket packet(0x1309, 20, 20);
  packet.PutU32(8, subFunction);
  packet.PutU32(12, type);
  packet.PutU32(16, value);
  const uint32_t result = CallPacket(packet.bytes(), status);
  if (result == MISC_SUCCESS && status == 0) resultValue = packet.U32(16);
  return result;
}

uint32_t CMiscCommon::MF130A(uint8_t& status) {
  MiscPacket packet(0x130A, 12, 8);
  return CallPacket(packet.bytes(), status);
}

}  // namespace MiscCommon
