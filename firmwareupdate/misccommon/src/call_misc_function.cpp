// The misc function call: one packet out, the same packet back with the BIOS status in byte 0;
// a busy BIOS is asked again with the packet as first given.
#include <algorithm>

#include "base/byte_reader.h"
#include "fixed_writer.h"
#include "misc_keystream.h"
#include "misccommon/misc_common.h"

namespace MiscCommon {
namespace {

constexpr std::u16string_view kHandleNull = u"MiscCommon::CMiscCommon::CallMiscFunction: _hDevice is NULL";
constexpr std::u16string_view kPacketNull = u"MiscCommon::CMiscCommon::CallMiscFunction: pPacket is NULL";
constexpr std::u16string_view kPacketEmpty = u"MiscCommon::CMiscCommon::CallMiscFunction: sizePacket is '0'";
constexpr std::u16string_view kIoFailed = u"MiscCommon::CMiscCommon::CallMiscFunction: DeviceIoControl failed.";
constexpr std::u16string_view kHeapAllocFailed = u"MiscCommon::CMiscCommon::CallMiscFunction: HeapAlloc failed.";
constexpr std::u16string_view kPacketTooShort = u"MiscCommon::CMiscCommon::CallMiscFunction: packet too short";

constexpr uint32_t kDefaultRetries = 1;
constexpr uint32_t kDefaultSleepMilliseconds = 100;
constexpr size_t kTransferHeaderSize = 12;  // seed, request length, reply length
constexpr size_t kTransferOverhead = 16;    // and 4 zero bytes behind the request

}  // namespace

uint32_t CMiscCommon::SendSessionPacket(std::span<uint8_t> packet, uint16_t requestLength, uint16_t replyLength) {
  // The reply lands in the caller's packet; the request is copied into the capsule first.
  HeapBuffer request(memory_, requestLength);
  if (!request.allocated()) return Fail(kHeapAllocFailed, MISC_ERROR_NO_MEMORY);
  std::copy_n(packet.begin(), requestLength, request.begin());
  uint32_t returned = 0;
  const std::span<uint8_t> output = replyLength ? packet.first(replyLength) : std::span<uint8_t>();
  const std::span<const uint8_t> input = requestLength ? std::span<const uint8_t>(request) : std::span<const uint8_t>();
  if (!EncapsuledDeviceIoControl(kIoctlMiscFunction, input, output, &returned)) {
    const platform::Win32Error error = system_.LastError();
    SetMessage(kIoFailed);
    SetLastError(error);
    return MISC_ERROR_DEVICE_IO;
  }
  return MISC_SUCCESS;
}

uint32_t CMiscCommon::SendCapsulePacket(std::span<uint8_t> packet, uint16_t requestLength, uint16_t replyLength) {
  const bool unscrambled = (packet[1] & kMiscUnscrambledGroupBit) != 0;
  uint32_t seed = 0;
  if (!unscrambled) {
    std::array<uint8_t, 4> seedBytes{};
    if (cng_.GenerateRandom(seedBytes) < 0) {
      SetLastError(kErrorInternalError);
      return Fail(kIoFailed, MISC_ERROR_DEVICE_IO);
    }
    seed = base::ReadU32At(seedBytes, 0).value_or(0);
  }
  // [0] seed, [4] request length, [8] reply length, [12] request, 4 zero bytes.
  HeapBuffer block(memory_, requestLength + kTransferOverhead);
  HeapBuffer reply(memory_, replyLength);
  if (!block.allocated() || !reply.allocated()) return Fail(kHeapAllocFailed, MISC_ERROR_NO_MEMORY);
  FixedWriter writer(block);
  writer.U32(seed);
  writer.U32(requestLength);
  writer.U32(replyLength);
  writer.Bytes(packet.first(requestLength));

  MiscKeystream keystream(seed);
  if (!unscrambled) keystream.Apply(std::span<uint8_t>(block).subspan(kTransferHeaderSize, requestLength));
  uint32_t returned = 0;
  const std::span<uint8_t> output = replyLength ? std::span<uint8_t>(reply) : std::span<uint8_t>();
  if (!EncapsuledDeviceIoControl(unscrambled ? kIoctlMiscFunctionUnscrambled : kIoctlMiscFunction, block, output,
                                 &returned)) {
    const platform::Win32Error error = system_.LastError();
    SetMessage(kIoFailed);
    SetLastError(error);
    return MISC_ERROR_DEVICE_IO;
  }
  if (!unscrambled) keystream.Apply(reply);
  std::ranges::copy(reply, packet.begin());
  return MISC_SUCCESS;
}

uint32_t CMiscCommon::CallMiscFunction(std::span<uint8_t> packet, uint32_t retries, uint32_t sleepMilliseconds) {
  if (!CallsAllowed()) return MISC_ERROR_UNSUPPORTED;
  if (!device_) return Fail(kHandleNull, MISC_ERROR_NOT_OPENED);
  if (packet.data() == nullptr) return Fail(kPacketNull, MISC_ERROR_INVALID_PARAMETER);
  if (packet.empty()) return Fail(kPacketEmpty, MISC_ERROR_INVALID_PARAMETER);
  // Both lengths must fit the caller's buffer, which is request and reply in one.
  const uint16_t requestLength = base::ReadU16At(packet, 2).value_or(0xFFFF);
  const uint16_t replyLength = base::ReadU16At(packet, 4).value_or(0xFFFF);
  if (packet.size() < kMiscHeaderSize || requestLength > packet.size() || replyLength > packet.size()) {
    return Fail(kPacketTooShort, MISC_ERROR_INVALID_PARAMETER);
  }

  HeapBuffer original(memory_, packet.size());
  if (!original.allocated()) return Fail(kHeapAllocFailed, MISC_ERROR_NO_MEMORY);
  std::ranges::copy(packet, original.begin());
  for (uint32_t attempt = 0;; ++attempt) {
    const uint32_t result = kind_ == DriverKind::Capsule ? SendCapsulePacket(packet, requestLength, replyLength)
                                                         : SendSessionPacket(packet, requestLength, replyLength);
    if (result != MISC_SUCCESS) return result;
    if (attempt >= retries || packet[0] != kMiscStatusBusy) break;
    system_.Sleep(sleepMilliseconds);
    std::ranges::copy(original, packet.begin());
  }
  ClearMessage();
  return MISC_SUCCESS;
}

uint32_t CMiscCommon::CallMiscFunction(std::span<uint8_t> packet) {
  if (!CallsAllowed()) return MISC_ERROR_UNSUPPORTED;
  return CallMiscFunction(packet, kDefaultRetries, kDefaultSleepMilliseconds);
}

}  // namespace MiscCommon
