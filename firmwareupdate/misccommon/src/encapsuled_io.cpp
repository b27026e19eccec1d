// Capsule framing shared by both driver kinds: [0] payload length, [4] capsule size, [8] session
// id, [12] payload (enciphered with the session's cipher); the request payload is a message
// header followed by the caller's input, the reply payload the output data itself.
#include <algorithm>

#include "base/byte_reader.h"
#include "base/format.h"
#include "capsule_keys.h"
#include "fixed_writer.h"
#include "misccommon/misc_common.h"

namespace MiscCommon {
namespace {

// Each text names the method it reports from; several are shared by callers that hit the same kind
// of failure.
constexpr std::u16string_view kInvalidArguments =
    u"MiscCommon::CMiscCommon::EncapsuledDeviceIoControl: Invalid Argument(s).";
constexpr std::u16string_view kSessionNotInitialized =
    u"MiscCommon::CMiscCommon::EncapsuledDeviceIoControl: Session Not Initialized.";
constexpr std::u16string_view kHandleNull = u"MiscCommon::CMiscCommon::EncapsuledDeviceIoControl: _hDevice is NULL";
constexpr std::u16string_view kMessageHeapAllocFailed =
    u"MiscCommon::CMiscCommon::EncapsuledDeviceIoControl: HeapAlloc failed.";
constexpr std::u16string_view kCapsuleHeapAllocFailed =
    u"MiscCommon::CMiscCommon::_InitializeMessageCapsule: HeapAlloc failed.";
constexpr std::u16string_view kCapsuleSizeFailed =
    u"MiscCommon::CMiscCommon::_InitializeMessageCapsule: _CalcCapsuleSize0040 failed.";
constexpr std::u16string_view kEncryptNoContext = u"MiscCommon::CMiscCommon::_Encrypt: BlowFish Context is not initialized.";
constexpr std::u16string_view kDecryptNoContext = u"MiscCommon::CMiscCommon::_Decrypt: BlowFish Context is not initialized.";
constexpr std::u16string_view kEncrypt0040NoCapsule = u"MiscCommon::CMiscCommon::_Encrypt0040: capsule is NULL";
constexpr std::u16string_view kEncrypt0040Failed = u"MiscCommon::CMiscCommon::_Encrypt0040: _EncryptComm failed.";
constexpr std::u16string_view kEncrypt0040HeapAllocFailed = u"MiscCommon::CMiscCommon::_Encrypt0040: HeapAlloc failed.";
constexpr std::u16string_view kDecrypt0040HeapAllocFailed = u"MiscCommon::CMiscCommon::_Decrypt0040: HeapAlloc failed.";
constexpr std::u16string_view kDecrypt0040NoCapsule = u"MiscCommon::CMiscCommon::_Decrypt0040: capsule is NULL";
constexpr std::u16string_view kDecrypt0040TooShort =
    u"MiscCommon::CMiscCommon::_Decrypt0040: original size is greater than encrypted.";

constexpr size_t kCapsuleHeaderSize = 12;
constexpr uint32_t kCapsuleOverhead = 16;  // header and the 4 zero bytes at the end
constexpr uint32_t kMessageOverhead = 24;  // header and the 4 zero bytes behind the input
// Far above any record of the protocol; keeps the capsule size arithmetic inside 32 bits.
constexpr size_t kLargestLength = 0x7FFF0000;

// Session drivers round the payload up to a multiple of 8 and add 16 bytes. A 20-byte payload
// gives (19 & ~7) + 24 = 40: 12 header bytes, 24 cipher bytes and 4 trailing zeros. A 16-byte
// payload gives 32.
uint32_t SessionCapsuleSize(uint32_t payloadLength) {
  // Wraps to 16 for an empty payload, as the driver computes it.
  return ((payloadLength - 1u) & ~7u) + 24u;
}

// The capsule's field at `offset`, 0 when the capsule is too short for it.
uint32_t CapsuleField(std::span<const uint8_t> capsule, size_t offset) {
  return base::ReadU32At(capsule, offset).value_or(0);
}

// Writes `value` little-endian at `offset` and drops any byte that would fall past the buffer. A
// short buffer therefore gets a cut field, not a write outside it.
void PutU32(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
  for (size_t b = 0; b < 4 && offset + b < bytes.size(); ++b) bytes[offset + b] = static_cast<uint8_t>(value >> (8 * b));
}

// The bytes behind the header, which the ciphers work on; empty when the capsule is no longer than
// its header.
std::span<uint8_t> CapsuleArea(std::span<uint8_t> capsule) {
  return capsule.size() > kCapsuleHeaderSize ? capsule.subspan(kCapsuleHeaderSize) : std::span<uint8_t>();
}

}  // namespace

// The size is the cipher length of the payload plus 16 overhead bytes. That length comes from a
// Cng AES-CBC call made under the key lock against the driver channel. Any failure yields 0,
// including a refused allocation that WithoutThrowing turns into a status, and callers report 0 as
// a size failure.
uint32_t CMiscCommon::_CalcCapsuleSize0040(std::span<const uint8_t> payload) {
  if (payload.empty()) return kCapsuleOverhead;
  std::vector<uint8_t> cipher;
  platform::NtStatus status = 0;
  {
    // The driver channel has the application channel's block size; only the size is asked.
    std::lock_guard lock(capsuleKeysLock_);
    const ChannelKey& channel = capsuleKeys_->driver;
    // Used in place of the channel's key or iv when either is empty, so the size query still has a
    // 32-byte key and a 16-byte iv to run with.
    const std::vector<uint8_t> noKey(32, 0);
    const std::vector<uint8_t> noIv(16, 0);
    status = WithoutThrowing([&] {
      return cng_.AesEncrypt(platform::AesChaining::Cbc, channel.key.empty() ? noKey : channel.key,
                             channel.iv.empty() ? noIv : channel.iv, true, payload, cipher, true);
    });
  }
  // A negative status is a failure; the second test keeps the sum below 2^32, so the cast cannot
  // wrap.
  if (status < 0 || cipher.size() > UINT32_MAX - kCapsuleOverhead) return 0;
  return static_cast<uint32_t>(cipher.size()) + kCapsuleOverhead;
}

uint32_t CMiscCommon::CapsuleSizeFor(std::span<const uint8_t> payload) {
  if (kind_ != DriverKind::Capsule) return SessionCapsuleSize(static_cast<uint32_t>(payload.size()));
  return _CalcCapsuleSize0040(payload);
}

// Allocates a zero-filled capsule, writes the payload length at 0 and the capsule size at 4, and
// copies the payload behind the header. The session id at 8 and the trailing bytes stay zero. An
// empty buffer means failure, with the message and last error already set.
HeapBuffer CMiscCommon::_InitializeMessageCapsule(std::span<const uint8_t> payload) {
  const uint32_t payloadLength = static_cast<uint32_t>(payload.size());
  const uint32_t capsuleSize = CapsuleSizeFor(payload);
  if (capsuleSize == 0) {
    SetMessage(kCapsuleSizeFailed);
    SetLastError(kErrorInternalError);
    return {};
  }
  HeapBuffer capsule(memory_, capsuleSize);
  if (!capsule.allocated()) {
    SetMessage(kCapsuleHeapAllocFailed);
    SetLastError(platform::kErrorNotEnoughMemory);
    return {};
  }
  PutU32(capsule, 0, payloadLength);
  PutU32(capsule, 4, capsuleSize);
  // Capped at the area behind the header, so a size rule that reserved less than the payload
  // cannot write past the capsule.
  std::copy_n(payload.begin(), std::min<size_t>(payload.size(), capsule.size() - kCapsuleHeaderSize),
              capsule.begin() + kCapsuleHeaderSize);
  return capsule;
}

// Enciphers (size − 16) / 8 blocks from offset 12, taking the size from the capsule's own field
// but never more than the buffer. A 40-byte capsule gives 3 blocks, bytes 12 to 35, leaving the
// last 4 zero bytes in clear. A size under 16 enciphers nothing and succeeds.
bool CMiscCommon::_Encrypt(std::span<uint8_t> capsule) {
  if (!blowfish_) {
    SetMessage(kEncryptNoContext);
    return false;
  }
  const uint32_t capsuleSize = std::min<uint32_t>(CapsuleField(capsule, 4), static_cast<uint32_t>(capsule.size()));
  const uint32_t blocks = capsuleSize < kCapsuleOverhead ? 0 : (capsuleSize - kCapsuleOverhead) / 8;
  // The blocks are independent (ECB): one call over all of them lets the cipher interleave two.
  const std::span<uint8_t> area = CapsuleArea(capsule).first(size_t{blocks} * 8);
  if (blocks != 0 && !BlowfishEncipher(blowfish_.get(), area)) {
    SetMessage(base::Format(u"MiscCommon::CMiscCommon::_Encrypt: BlowFish Encipher failed. i = %d", 0));
    return false;
  }
  return true;
}

// Deciphers the requested block count, cut to the whole blocks the buffer holds behind the header.
bool CMiscCommon::_Decrypt(std::span<uint8_t> capsule, uint32_t blockCount) {
  if (!blowfish_) {
    SetMessage(kDecryptNoContext);
    return false;
  }
  std::span<uint8_t> area = CapsuleArea(capsule);
  const uint32_t blocks = std::min<uint32_t>(blockCount, static_cast<uint32_t>(area.size() / 8));
  if (blocks != 0 && !BlowfishDecipher(blowfish_.get(), area.first(size_t{blocks} * 8))) {
    SetMessage(base::Format(u"MiscCommon::CMiscCommon::_Decrypt: BlowFish Decipher failed. i = %d", 0));
    return false;
  }
  return true;
}

// Checks that both header fields fit the buffer, then enciphers exactly payloadLength bytes with
// _EncryptComm. The result must have the length the size rule reserved, capsule size − 16, before
// it is written over the area. A 48-byte capsule needs a 32-byte cipher; any other length wipes
// the cipher and fails with the device I/O code.
uint32_t CMiscCommon::_Encrypt0040(std::span<uint8_t> capsule) {
  if (capsule.data() == nullptr) return Fail(kEncrypt0040NoCapsule, MISC_ERROR_INVALID_PARAMETER);
  const uint32_t capsuleSize = CapsuleField(capsule, 4);
  const uint32_t payloadLength = CapsuleField(capsule, 0);
  std::span<uint8_t> area = CapsuleArea(capsule);
  if (capsuleSize < kCapsuleOverhead || capsuleSize > capsule.size() || payloadLength > area.size()) {
    return Fail(kEncrypt0040Failed, MISC_ERROR_DEVICE_IO);
  }
  std::vector<uint8_t> cipher;
  const platform::NtStatus status = _EncryptComm(area.first(payloadLength), cipher);
  if (status == platform::kStatusNoMemory) return Fail(kEncrypt0040HeapAllocFailed, MISC_ERROR_NO_MEMORY);
  if (status < 0 || cipher.size() != capsuleSize - kCapsuleOverhead) {
    WipeBytes(cipher);
    return Fail(kEncrypt0040Failed, MISC_ERROR_DEVICE_IO);
  }
  std::ranges::copy(cipher, area.begin());
  return MISC_SUCCESS;
}

// An empty payload has nothing to decipher. Otherwise the cipher region goes to DecryptComm: the
// claimed size less 16, cut to the buffer. The plaintext may be no longer than the payload length,
// and any shortfall is zeroed. With size 48 and payload 30, 32 bytes are deciphered, and a 28-byte
// plaintext leaves area bytes 28 and 29 zero.
uint32_t CMiscCommon::_Decrypt0040(std::span<uint8_t> capsule, uint32_t capsuleSize) {
  if (capsule.data() == nullptr) return Fail(kDecrypt0040NoCapsule, MISC_ERROR_INVALID_PARAMETER);
  const uint32_t payloadLength = CapsuleField(capsule, 0);
  if (payloadLength == 0) return MISC_SUCCESS;
  // The reply's own size field, bounded by the buffer that holds the reply.
  const uint32_t bounded = std::min<uint32_t>(capsuleSize, static_cast<uint32_t>(capsule.size()));
  const uint32_t cipherLength = bounded < kCapsuleOverhead ? 0 : bounded - kCapsuleOverhead;
  if (cipherLength < payloadLength) return Fail(kDecrypt0040TooShort, MISC_ERROR_INVALID_PARAMETER);
  std::span<uint8_t> area = CapsuleArea(capsule);
  std::vector<uint8_t> plain;
  const platform::NtStatus status = DecryptComm(area.first(cipherLength), plain);
  if (status == platform::kStatusNoMemory) return Fail(kDecrypt0040HeapAllocFailed, MISC_ERROR_NO_MEMORY);
  if (status < 0 || plain.size() > payloadLength) {
    WipeBytes(plain);
    return MISC_ERROR_DEVICE_IO;
  }
  std::ranges::copy(plain, area.begin());
  // payloadLength ≤ cipherLength ≤ buffer size − 16, so the zeroed range stays inside the area.
  std::fill(area.begin() + static_cast<ptrdiff_t>(plain.size()), area.begin() + payloadLength, uint8_t{0});
  return MISC_SUCCESS;
}

// With encryption off the request goes out as built; otherwise the driver kind picks the cipher.
bool CMiscCommon::SealRequest(std::span<uint8_t> capsule) {
  if (!encryptionEnabled_) return true;
  if (kind_ == DriverKind::Capsule) return _Encrypt0040(capsule) == MISC_SUCCESS;
  return _Encrypt(capsule);
}

// The reply's own size field says how much to decipher; _Decrypt and _Decrypt0040 cut it to the
// reply buffer allocated here, so no reply can move the work past that buffer.
bool CMiscCommon::OpenReply(std::span<uint8_t> reply) {
  if (!encryptionEnabled_) return true;
  const uint32_t capsuleSize = CapsuleField(reply, 4);
  if (kind_ == DriverKind::Capsule) return _Decrypt0040(reply, capsuleSize) == MISC_SUCCESS;
  // From the claimed size: 40 gives 3 blocks, and any size below 16 gives 0.
  const uint32_t blocks = capsuleSize < kCapsuleOverhead ? 0 : (capsuleSize - kCapsuleOverhead) / 8;
  return _Decrypt(reply, blocks);
}

// Wraps an inner code and its input into a sealed capsule, sends it, and opens the reply into
// `output`. The message header is built first, then capsuled, then the session id is set and the
// capsule sealed. Returns true only when the device call reported no error and the payload fit in
// `output`.
bool CMiscCommon::EncapsuledDeviceIoControl(uint32_t innerCode, std::span<const uint8_t> input,
                                            std::span<uint8_t> output, uint32_t* returned) {
  if (!CallsAllowed()) return false;
  const bool inputGiven = input.data() != nullptr;
  const bool outputGiven = output.data() != nullptr;
  // Pointer and size must agree, so a null pointer with a size, or a non-null empty span, is
  // refused. The bound keeps input + 24 and the capsule sizes inside 32 bits.
  if (returned == nullptr || inputGiven != !input.empty() || outputGiven != !output.empty() ||
      input.size() > kLargestLength || output.size() > kLargestLength) {
    SetMessage(kInvalidArguments);
    SetLastError(platform::kErrorInvalidParameter);
    return false;
  }
  if (encryptionEnabled_ && !HasSession()) {
    SetMessage(kSessionNotInitialized);
    SetLastError(platform::kErrorAccessDenied);
    return false;
  }
  *returned = 0;
  if (!device_) {
    SetMessage(kHandleNull);
    SetLastError(platform::kErrorInvalidHandle);
    return false;
  }

  const uint32_t inputLength = static_cast<uint32_t>(input.size());
  const uint32_t outputLength = static_cast<uint32_t>(output.size());
  HeapBuffer message(memory_, inputLength + kMessageOverhead);
  if (!message.allocated()) {
    SetMessage(kMessageHeapAllocFailed);
    SetLastError(platform::kErrorNotEnoughMemory);
    return false;
  }
  // [0] sequence, [4] message length, [8] inner code, [12] input length, [16] output length,
  // [20] input, 4 zero bytes.
  FixedWriter writer(message);
  // The buffer is exactly inputLength + 24 bytes: 20 header bytes, the input, and 4 bytes left
  // zero by the allocation.
  writer.U32(sequence_);
  writer.U32(inputLength + kMessageOverhead);
  writer.U32(innerCode);
  writer.U32(inputLength);
  writer.U32(outputLength);
  writer.Bytes(input);

  HeapBuffer capsule = _InitializeMessageCapsule(message);
  if (capsule.empty()) return false;
  // Offset 8 lies before the cipher area at 12, so the session id stays in clear after sealing.
  PutU32(capsule, 8, sessionId_);
  if (!SealRequest(capsule)) {
    SetLastError(kErrorInternalError);
    return false;
  }

  // Sized as a capsule whose payload is the whole output buffer; an empty output gives a 16-byte
  // buffer.
  const uint32_t replySize = CapsuleSizeFor(output);
  if (replySize == 0) {
    SetMessage(kCapsuleSizeFailed);
    SetLastError(kErrorInternalError);
    return false;
  }
  HeapBuffer reply(memory_, replySize);
  if (!reply.allocated()) {
    SetMessage(kMessageHeapAllocFailed);
    SetLastError(platform::kErrorNotEnoughMemory);
    return false;
  }
  uint32_t received = 0;
  const platform::Win32Error ioError = device_->Control(kIoctlEncapsulated, capsule, reply, received);
  // The sequence advances whenever the call succeeded or returned any bytes.
  if (ioError == 0 || received > 0) ++sequence_;
  received = std::min<uint32_t>(received, replySize);
  SetLastError(ioError);

  // A reply shorter than the 12-byte header cannot be read; the last error set above stays.
  if (received < kCapsuleHeaderSize) {
    SetMessage(base::Format(u"MiscCommon::CMiscCommon::EncapsuledDeviceIoControl: Invalid structure returned. size = %d",
                            received));
    return false;
  }
  if (!OpenReply(reply)) {
    SetLastError(kErrorInternalError);
    return false;
  }
  const uint32_t payloadLength = CapsuleField(reply, 0);
  const size_t available = reply.size() - kCapsuleHeaderSize;
  // An oversized payload fills `output`, reports outputLength with more-data and fails. With 16
  // output bytes and a 20-byte payload, 16 bytes are copied.
  if (payloadLength > outputLength) {
    std::copy_n(reply.begin() + kCapsuleHeaderSize, std::min<size_t>(outputLength, available), output.begin());
    *returned = outputLength;
    SetLastError(platform::kErrorMoreData);
    return false;
  }
  std::copy_n(reply.begin() + kCapsuleHeaderSize, std::min<size_t>(payloadLength, available), output.begin());
  *returned = payloadLength;
  return ioError == 0;
}

}  // namespace MiscCommon
