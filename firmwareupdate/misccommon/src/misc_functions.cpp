// The per-function wrappers: each builds its packet, calls it with the default retry, and hands
// back the BIOS status and, when that is 0, the reply fields.
#include <algorithm>

#include "misc_packet.h"
#include "misccommon/misc_common.h"
#include "misccommon/packets/machine_packets.h"
#include "misccommon/packets/password_packets.h"
#include "misccommon/packets/storage_packets.h"
#include "misccommon/packets/update_packets.h"

namespace MiscCommon {
namespace {

// Packet lengths must fit 16 bits; each wrapper subtracts its fixed header from this bound before
// accepting data.
constexpr size_t kMaxPacket = 0xFFFF;
constexpr std::u16string_view kPacketHeapAllocFailed = u"MiscCommon::CMiscCommon::CallMiscFunction: HeapAlloc failed.";

// Text arguments must hold at least one zero byte.
bool HasZeroByte(std::span<const uint8_t> text) { return std::ranges::find(text, uint8_t{0}) != text.end(); }

// The whole reply packet, cut to its reply length.
void TakeReply(const MiscPacket& packet, size_t replyLength, std::vector<uint8_t>& reply) {
  // Copies the first replyLength bytes of the packet.
  reply.assign(packet.bytes().begin(), packet.bytes().begin() + static_cast<ptrdiff_t>(replyLength));
}

// After a call answered with status 0, the reply read through its layout. The packet always
// spans the reply length, so a reader that finds it short points at a layout that overruns it.
// `status` is a reference: the call in the first argument sets it.
template <typename Reply, typename Read>
uint32_t TakeReply(uint32_t result, const uint8_t& status, const MiscPacket& packet, Read read, Reply& out) {
  // A transport failure or a non-zero BIOS status returns unchanged and leaves `out` untouched. A
  // reader that rejects the packet turns success into a device I/O error.
  if (result != MISC_SUCCESS || status != 0) return result;
  const auto parsed = read(std::span<const uint8_t>(packet.bytes()));
  if (!parsed) return MISC_ERROR_DEVICE_IO;
  out = *parsed;
  return result;
}

}  // namespace

// Returns unsupported when calls are not allowed and no-memory when the packet has no buffer.
// Otherwise the status is read from byte 0 of the packet only after a successful call, so `status`
// is left as it was on failure.
uint32_t CMiscCommon::CallPacket(MiscPacket& packet, uint8_t& status) {
  if (!CallsAllowed()) return MISC_ERROR_UNSUPPORTED;
  if (!packet.allocated()) return Fail(kPacketHeapAllocFailed, MISC_ERROR_NO_MEMORY);
  const uint32_t result = CallMiscFunction(packet.bytes());
  if (result == MISC_SUCCESS) status = packet.U8(0);
  return result;
}

uint32_t CMiscCommon::MF010C(uint32_t selector, uint8_t& status, uint32_t& value) {
  // The selector must fit in one byte.
  if (selector > 0xFF) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(memory_, 0x010C, 32, 32);
  packet.PutU32(8, 0x90);
  packet.PutU32(12, selector);
  packet.PutU32(16, 0x010C0090);
  BiosSettingReply reply;
  const uint32_t result = TakeReply(CallPacket(packet, status), status, packet, ReadBiosSettingReply, reply);
  // `value` is set only on success with status 0.
  if (result == MISC_SUCCESS && status == 0) value = reply.Value();
  return result;
}

uint32_t CMiscCommon::MF0111(uint16_t firstId, uint16_t secondId, std::span<uint8_t> data, uint8_t& status,
                             DeviceQueryReply& reply) {
  // 22 header bytes plus data must stay within 0xFFFF, so the size written at 20 also fits its
  // 16-bit field.
  if (data.size() > kMaxPacket - 22) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(memory_, 0x0111, 22, 22 + data.size());
  packet.PutU16(8, firstId);
  packet.PutU16(10, secondId);
  packet.PutU16(20, static_cast<uint16_t>(data.size()));
  const uint32_t result = TakeReply(CallPacket(packet, status), status, packet, ReadDeviceQueryReply, reply);
  // The data returned behind the 22-byte header is copied into the caller's span.
  if (result == MISC_SUCCESS && status == 0) packet.CopyOut(22, data);
  return result;
}

uint32_t CMiscCommon::MF0116(uint32_t tableIndex, std::span<uint8_t> data, uint8_t& status,
                             uint32_t& returnedLength) {
  if (data.size() > kMaxPacket - 20) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(memory_, 0x0116, 20, 20 + data.size());
  packet.PutU32(8, tableIndex | kMiscTableEntryFlag);
  packet.PutU32(12, static_cast<uint32_t>(data.size()));
  packet.PutU32(16, 0);
  const uint32_t result =
      TakeReply(CallPacket(packet, status), status, packet, ReadMiscTableEntryLength, returnedLength);
  if (result == MISC_SUCCESS && status == 0) {
    // The copy takes the smaller of the reported length and the caller's span. A reported 100 with
    // a 64-byte span copies 64, while returnedLength still says 100.
    packet.CopyOut(kMiscTableEntryDataOffset, data.first(std::min<size_t>(returnedLength, data.size())));
  }
  return result;
}

namespace {

void PutVariableName(MiscPacket& packet, const std::u16string& name) {
  // Writes each UTF-16 unit as a 16-bit value at 8, 10, 12 and so on; the layout places the other
  // fields behind the name.
  for (size_t i = 0; i < name.size(); ++i) packet.PutU16(8 + 2 * i, static_cast<uint16_t>(name[i]));
}

}  // namespace

uint32_t CMiscCommon::MF011A(const std::u16string& name, const base::Guid& guid, std::span<uint8_t> data,
                             uint8_t& status, uint32_t& attributes, uint16_t& dataSize) {
  const VariablePacketLayout layout = VariableLayoutFor(name.size(), data.size());
  // One layout, from the name and data lengths, gives every offset and the total, which must fit
  // the packet bound.
  if (layout.total > kMaxPacket) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(memory_, 0x011A, layout.total, layout.total);
  PutVariableName(packet, name);
  packet.PutBytes(layout.guid, guid);
  packet.PutU16(layout.size, static_cast<uint16_t>(data.size()));
  const uint32_t result = CallPacket(packet, status);
  // The reply is still parsed for the buffer-too-small status, so attributes and dataSize come
  // back. Data is copied only on status 0, capped at the caller's span.
  if (result != MISC_SUCCESS || (status != 0 && status != kVariableStatusBufferTooSmall)) return result;
  const auto reply = ReadVariableReply(packet.bytes(), name.size());
  if (!reply) return MISC_ERROR_DEVICE_IO;
  attributes = reply->attributes;
  dataSize = reply->dataSize;
  if (status == 0) std::copy_n(reply->data.begin(), std::min(reply->data.size(), data.size()), data.begin());
  return result;
}

uint32_t CMiscCommon::MF011B(const std::u16string& name, const base::Guid& guid, uint32_t attributes,
                             std::span<const uint8_t> data, uint8_t& status) {
  // Same layout as MF011A, with the attributes and the data themselves written before the call.
  const VariablePacketLayout layout = VariableLayoutFor(name.size(), data.size());
  if (layout.total > kMaxPacket) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(memory_, 0x011B, layout.total, layout.total);
  PutVariableName(packet, name);
  packet.PutBytes(layout.guid, guid);
  packet.PutU32(layout.attributes, attributes);
  packet.PutU16(layout.size, static_cast<uint16_t>(data.size()));
  packet.PutBytes(layout.data, data);
  return CallPacket(packet, status);
}

// A fixed-layout query: only the function header goes out, and TakeReply parses the reply on
// status 0.
uint32_t CMiscCommon::MF011F(uint8_t& status, BiosInformationReply& reply) {
  MiscPacket packet(memory_, 0x011F, 10, 80);
  return TakeReply(CallPacket(packet, status), status, packet, ReadBiosInformationReply, reply);
}

uint32_t CMiscCommon::MF0120(std::span<uint8_t> data, uint8_t& status, CharacterTableReply& reply) {
  // A null or empty span is refused, as is one that would push the packet past the bound.
  if (data.data() == nullptr || data.empty() || data.size() > kMaxPacket - 16) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(memory_, 0x0120, 16, 16 + data.size());
  packet.PutU16(8, 0);
  packet.PutU16(14, static_cast<uint16_t>(data.size()));
  const uint32_t result = TakeReply(CallPacket(packet, status), status, packet, ReadCharacterTableReply, reply);
  // The data behind the 16-byte header is copied out only when the reply parsed.
  if (result == MISC_SUCCESS && status == 0) packet.CopyOut(16, data);
  return result;
}

uint32_t CMiscCommon::MF020F(uint8_t& status, VersionBytes& version) {
  MiscPacket packet(memory_, 0x020F, 8, 16);
  return TakeReply(CallPacket(packet, status), status, packet, ReadEcVersionReply, version);
}

uint32_t CMiscCommon::MF021B(uint8_t ecAddress, uint8_t& status, uint8_t& value) {
  MiscPacket packet(memory_, 0x021B, 9, 9);
  packet.PutU8(8, ecAddress);
  return TakeReply(CallPacket(packet, status), status, packet, ReadEcByteReply, value);
}

uint32_t CMiscCommon::MF021D(uint8_t ecAddress, uint8_t& status, uint16_t& value) {
  MiscPacket packet(memory_, 0x021D, 9, 10);
  packet.PutU8(8, ecAddress);
  return TakeReply(CallPacket(packet, status), status, packet, ReadEcWordReply, value);
}

uint32_t CMiscCommon::MF021E(const EcCommandBytes& request, uint8_t& status, EcCommandBytes& reply) {
  MiscPacket packet(memory_, 0x021E, 12, 12);
  packet.PutBytes(8, request);
  return TakeReply(CallPacket(packet, status), status, packet, ReadEcCommandReply, reply);
}

uint32_t CMiscCommon::MF0248(uint16_t batteryIndex, uint8_t& status, BatteryReply& reply) {
  MiscPacket packet(memory_, 0x0248, 10, 18);
  packet.PutU16(8, batteryIndex);
  return TakeReply(CallPacket(packet, status), status, packet, ReadBatteryReply, reply);
}

uint32_t CMiscCommon::MF02B0(uint8_t& status, EngineVersionReply& reply) {
  MiscPacket packet(memory_, 0x02B0, 8, 16);
  return TakeReply(CallPacket(packet, status), status, packet, ReadEngineVersionReply, reply);
}

uint32_t CMiscCommon::MF02B3(uint8_t& status, uint16_t& sku) {
  MiscPacket packet(memory_, 0x02B3, 12, 12);
  return TakeReply(CallPacket(packet, status), status, packet, ReadMeSkuReply, sku);
}

uint32_t CMiscCommon::MF02E1(uint8_t& status, EngineVersionReply& reply) {
  MiscPacket packet(memory_, 0x02E1, 8, 16);
  return TakeReply(CallPacket(packet, status), status, packet, ReadEngineVersionReply, reply);
}

uint32_t CMiscCommon::MF02E3(uint8_t& status, uint8_t& acStatus) {
  MiscPacket packet(memory_, 0x02E3, 8, 9);
  return TakeReply(CallPacket(packet, status), status, packet, ReadAcStatusReply, acStatus);
}

uint32_t CMiscCommon::MF0304(uint8_t& status, PasswordInformationReply& reply) {
  MiscPacket packet(memory_, 0x0304, 8, 18);
  return TakeReply(CallPacket(packet, status), status, packet, ReadPasswordInformationReply, reply);
}

uint32_t CMiscCommon::MF0305(uint16_t selector, std::span<uint8_t> data, uint8_t& status) {
  // The span must hold at least 2 bytes; the data behind the 10-byte header is copied out only on
  // status 0.
  if (data.data() == nullptr || data.size() < 2 || data.size() > kMaxPacket - 10) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(memory_, 0x0305, 10, 10 + data.size());
  packet.PutU16(8, selector);
  const uint32_t result = CallPacket(packet, status);
  if (result == MISC_SUCCESS && status == 0) packet.CopyOut(10, data);
  return result;
}

uint32_t CMiscCommon::MF0307(uint16_t selector, std::span<const uint8_t> text, uint8_t& status) {
  // The whole span is sent, bytes after its first zero included.
  if (text.data() == nullptr || !HasZeroByte(text) || text.size() > kMaxPacket - 10) {
    return MISC_ERROR_INVALID_PARAMETER;
  }
  MiscPacket packet(memory_, 0x0307, 10 + text.size(), 8);
  packet.PutU16(8, selector);
  packet.PutBytes(10, text);
  return CallPacket(packet, status);
}

uint32_t CMiscCommon::MF0308(uint8_t& status, ScanCodeSet& scanCodes) {
  MiscPacket packet(memory_, 0x0308, 8, 24);
  return TakeReply(CallPacket(packet, status), status, packet, ReadScanCodeSetReply, scanCodes);
}

uint32_t CMiscCommon::MF030B(uint8_t& status, PasswordStateReply& reply) {
  MiscPacket packet(memory_, 0x030B, 10, 32);
  packet.PutU16(8, 0);
  return TakeReply(CallPacket(packet, status), status, packet, ReadPasswordStateReply, reply);
}

uint32_t CMiscCommon::MF030D(uint16_t word10, uint16_t word12, std::span<const uint8_t> text, uint8_t& status) {
  if (!HasZeroByte(text) || text.size() > kMaxPacket - 14) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(memory_, 0x030D, 14 + text.size(), 8);
  // MF030D and MF030F share the words at 10 and 12 and differ in the value at 8: 1 here, 3 there.
  packet.PutU16(8, 1);
  packet.PutU16(10, word10);
  packet.PutU16(12, word12);
  packet.PutBytes(14, text);
  return CallPacket(packet, status);
}

uint32_t CMiscCommon::MF030F(uint16_t word10, uint16_t word12, uint8_t& status) {
  MiscPacket packet(memory_, 0x030F, 14, 8);
  packet.PutU16(8, 3);
  packet.PutU16(10, word10);
  packet.PutU16(12, word12);
  return CallPacket(packet, status);
}

uint32_t CMiscCommon::MF1300(uint8_t& status, UpdateInterfaceReply& reply) {
  MiscPacket packet(memory_, 0x1300, 8, 26);
  return TakeReply(CallPacket(packet, status), status, packet, ReadUpdateInterfaceReply, reply);
}

uint32_t CMiscCommon::MF1301(uint16_t flag, uint32_t offset, std::span<const uint8_t> chunk, uint8_t& status) {
  // The chunk goes behind a 16-byte header with its length at 10 and its offset at 12.
  if (chunk.size() > kMaxUploadChunk) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(memory_, 0x1301, 16 + chunk.size(), 8);
  packet.PutU16(8, flag);
  packet.PutU16(10, static_cast<uint16_t>(chunk.size()));
  packet.PutU32(12, offset);
  packet.PutBytes(16, chunk);
  return CallPacket(packet, status);
}

uint32_t CMiscCommon::MF1302(uint8_t& status, CapsuleBiosReply& reply) {
  MiscPacket packet(memory_, 0x1302, 12, 128);
  return TakeReply(CallPacket(packet, status), status, packet, ReadCapsuleBiosReply, reply);
}

// Shared by MF1303, MF1304 and MF1306: a 12-byte packet carrying `flags` at 8, with only the
// status read back.
uint32_t CMiscCommon::CallWithFlags(uint16_t function, uint32_t flags, uint8_t& status) {
  MiscPacket packet(memory_, function, 12, 8);
  packet.PutU32(8, flags);
  return CallPacket(packet, status);
}

uint32_t CMiscCommon::MF1303(uint32_t flags, uint8_t& status) { return CallWithFlags(0x1303, flags, status); }
uint32_t CMiscCommon::MF1304(uint32_t flags, uint8_t& status) { return CallWithFlags(0x1304, flags, status); }
uint32_t CMiscCommon::MF1306(uint32_t flags, uint8_t& status) { return CallWithFlags(0x1306, flags, status); }

uint32_t CMiscCommon::MF1305(uint8_t& status, CapsuleEcReply& reply) {
  MiscPacket packet(memory_, 0x1305, 12, 22);
  return TakeReply(CallPacket(packet, status), status, packet, ReadCapsuleEcReply, reply);
}

uint32_t CMiscCommon::MF1307(uint8_t& status) {
  MiscPacket packet(memory_, 0x1307, 12, 12);
  return CallPacket(packet, status);
}

uint32_t CMiscCommon::MF1308(uint16_t subFunction, uint16_t index, uint8_t& status, std::vector<uint8_t>& reply) {
  // The reply length depends on the sub-function; a length of 0 is refused as an invalid
  // parameter.
  const size_t replyLength = ImageInformationReplyLength(subFunction);
  if (replyLength == 0) return MISC_ERROR_INVALID_PARAMETER;
  MiscPacket packet(memory_, 0x1308, 12, replyLength);
  packet.PutU16(8, subFunction);
  packet.PutU16(10, index);
  const uint32_t result = CallPacket(packet, status);
  // On success with status 0, the reply cut to that length is handed back raw.
  if (result == MISC_SUCCESS && status == 0) TakeReply(packet, replyLength, reply);
  return result;
}

uint32_t CMiscCommon::MF1309(uint32_t subFunction, uint32_t type, uint32_t value, uint8_t& status,
                             uint32_t& resultValue) {
  // Three 32-bit inputs at 8, 12 and 16; the reply value is parsed on status 0.
  MiscPacket packet(memory_, 0x1309, 20, 20);
  packet.PutU32(8, subFunction);
  packet.PutU32(12, type);
  packet.PutU32(16, value);
  return TakeReply(CallPacket(packet, status), status, packet, ReadSupportedInformationReply, resultValue);
}

// No inputs beyond the function header; only the status is read back.
uint32_t CMiscCommon::MF130A(uint8_t& status) {
  MiscPacket packet(memory_, 0x130A, 12, 8);
  return CallPacket(packet, status);
}

}  // namespace MiscCommon
