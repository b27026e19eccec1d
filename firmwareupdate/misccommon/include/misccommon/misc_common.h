// MiscCommon::CMiscCommon: the program's channel to the firmware-service driver. It finds and
// opens the driver, sets up the authenticated session (Blowfish on a kind-1 driver, the ECDH/AES
// capsule 0040 on a kind-2 driver), and sends misc functions, misc table reads and driver-side
// registry requests through it.
//
// Every operation returns a tag_MISC_ERROR value; a failing one writes one line into the message
// buffer (LastMessage(), at most 255 code units) and leaves the system's last-error value in the
// System port for the caller. Packets and buffers are spans: a span without data stands for a
// null pointer. Buffers whose size a caller or a reply decides come from a ChannelMemory that
// never throws; its refusal takes the operation's "HeapAlloc failed." path.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "base/guid.h"
#include "misccommon/crypto/blowfish.h"
#include "misccommon/crypto/hdrand.h"
#include "misccommon/driver_protocol.h"
#include "misccommon/heap_buffer.h"
#include "misccommon/misc_error.h"
#include "misccommon/packets/machine_packets.h"
#include "misccommon/packets/password_packets.h"
#include "misccommon/packets/storage_packets.h"
#include "misccommon/packets/update_packets.h"
#include "platform/cng.h"
#include "platform/devices.h"
#include "platform/system.h"

namespace MiscCommon {

// "DriverVersion" parsed with "%d.%d.%d.%d"; fields not parsed stay 0.
struct DriverVersion {
  int32_t major = 0, minor = 0, build = 0, revision = 0;
  bool AtLeast(int32_t wantMajor, int32_t wantMinor, int32_t wantBuild, int32_t wantRevision = 0) const;
};
DriverVersion ParseDriverVersion(std::u16string_view text);

// One direction of the capsule-0040 channel: AES-256-CBC key and IV.
struct ChannelKey {
  std::vector<uint8_t> key;
  std::vector<uint8_t> iv;
  void Wipe();
};

class MiscPacket;

class CMiscCommon {
 public:
  static constexpr size_t kMessageCapacity = 256;  // code units, terminator included
  static constexpr uint32_t kVersionCapacity = 256;

  // `random` is the process-wide hdrand generator that the kind-1 session draws from.
  // `memory` serves the packets, capsules and records (tests inject a refusing one).
  CMiscCommon(platform::Devices& devices, platform::Cng& cng, platform::System& system, HdrandState& random,
              ChannelMemory& memory = ProcessHeap());
  ~CMiscCommon();
  CMiscCommon(const CMiscCommon&) = delete;
  CMiscCommon& operator=(const CMiscCommon&) = delete;

  // OpenDriver, then the session set-up when the driver is at least 1.0.8.
  uint32_t Open();
  uint32_t OpenDriver();

  // Sends the misc function in `packet` (request and reply in place). A busy status (4) is asked
  // again after `sleepMilliseconds` up to `retries` times with the packet as first given.
  uint32_t CallMiscFunction(std::span<uint8_t> packet, uint32_t retries, uint32_t sleepMilliseconds);
  // retries 1, 100 ms; MISC_ERROR_UNSUPPORTED below 1.0.8.
  uint32_t CallMiscFunction(std::span<uint8_t> packet);

  // DeviceIoControl of `innerCode` inside a capsule on 0x222008. False with the last error set in
  // the System port (ERROR_MORE_DATA when the reply was cut to `output`).
  bool EncapsuledDeviceIoControl(uint32_t innerCode, std::span<const uint8_t> input, std::span<uint8_t> output,
                                 uint32_t* returned);

  // Misc table header (types 0 to 7) and entries; driver-side registry under HKEY_LOCAL_MACHINE.
  uint32_t GetModelNumber(uint32_t type, std::span<uint8_t> buffer, uint32_t* length);
  uint32_t GetMiscTableData(uint16_t entryId, std::span<uint8_t> buffer, uint32_t* length);
  uint32_t QueryRegistry(uint32_t root, const char16_t* path, const char16_t* name, uint32_t* type,
                         std::span<uint8_t> data, uint32_t* size);
  uint32_t SetRegistry(uint32_t root, const char16_t* path, const char16_t* name, uint32_t type,
                       std::span<const uint8_t> data);
  // REG_DWORD under HKEY_LOCAL_MACHINE; path and name at most 259 characters each.
  bool ReadRegistryDword(const std::u16string& path, const std::u16string& name, uint32_t& value);
  bool WriteRegistryDword(const std::u16string& path, const std::u16string& name, uint32_t value);

  // Misc function wrappers, one per function; packets/ declares each one's request and reply
  // layout. Each returns the call's result; on MISC_SUCCESS `status` is the BIOS status, and only
  // when it is 0 are the reply outputs written (MF011A also writes attributes and size on status 5,
  // buffer too small: a size query).
  uint32_t MF010C(uint32_t selector, uint8_t& status, uint32_t& value);  // value cut to its bit width
  uint32_t MF0111(uint16_t firstId, uint16_t secondId, std::span<uint8_t> data, uint8_t& status,
                  DeviceQueryReply& reply);
  uint32_t MF0116(uint32_t tableIndex, std::span<uint8_t> data, uint8_t& status, uint32_t& returnedLength);
  uint32_t MF011A(const std::u16string& name, const base::Guid& guid, std::span<uint8_t> data, uint8_t& status,
                  uint32_t& attributes, uint16_t& dataSize);
  uint32_t MF011B(const std::u16string& name, const base::Guid& guid, uint32_t attributes,
                  std::span<const uint8_t> data, uint8_t& status);
  uint32_t MF011F(uint8_t& status, BiosInformationReply& reply);
  uint32_t MF0120(std::span<uint8_t> data, uint8_t& status, CharacterTableReply& reply);
  uint32_t MF020F(uint8_t& status, VersionBytes& version);
  uint32_t MF021B(uint8_t ecAddress, uint8_t& status, uint8_t& value);
  uint32_t MF021D(uint8_t ecAddress, uint8_t& status, uint16_t& value);
  uint32_t MF021E(const EcCommandBytes& request, uint8_t& status, EcCommandBytes& reply);
  uint32_t MF0248(uint16_t batteryIndex, uint8_t& status, BatteryReply& reply);
  uint32_t MF02B0(uint8_t& status, EngineVersionReply& reply);
  uint32_t MF02B3(uint8_t& status, uint16_t& sku);
  uint32_t MF02E1(uint8_t& status, EngineVersionReply& reply);
  uint32_t MF02E3(uint8_t& status, uint8_t& acStatus);
  uint32_t MF0304(uint8_t& status, PasswordInformationReply& reply);
  uint32_t MF0305(uint16_t selector, std::span<uint8_t> data, uint8_t& status);
  uint32_t MF0307(uint16_t selector, std::span<const uint8_t> text, uint8_t& status);
  uint32_t MF0308(uint8_t& status, ScanCodeSet& scanCodes);
  uint32_t MF030B(uint8_t& status, PasswordStateReply& reply);
  uint32_t MF030D(uint16_t word10, uint16_t word12, std::span<const uint8_t> text, uint8_t& status);
  uint32_t MF030F(uint16_t word10, uint16_t word12, uint8_t& status);
  uint32_t MF1300(uint8_t& status, UpdateInterfaceReply& reply);
  uint32_t MF1301(uint16_t flag, uint32_t offset, std::span<const uint8_t> chunk, uint8_t& status);
  uint32_t MF1302(uint8_t& status, CapsuleBiosReply& reply);
  uint32_t MF1303(uint32_t flags, uint8_t& status);
  uint32_t MF1304(uint32_t flags, uint8_t& status);
  uint32_t MF1305(uint8_t& status, CapsuleEcReply& reply);
  uint32_t MF1306(uint32_t flags, uint8_t& status);
  uint32_t MF1307(uint8_t& status);
  // The whole reply packet (header included), to be read with the sub-function's reader.
  uint32_t MF1308(uint16_t subFunction, uint16_t index, uint8_t& status, std::vector<uint8_t>& reply);
  uint32_t MF1309(uint32_t subFunction, uint32_t type, uint32_t value, uint8_t& status, uint32_t& result);
  uint32_t MF130A(uint8_t& status);

  // State for callers and tests.
  const std::u16string& LastMessage() const { return message_; }
  DriverKind kind() const { return kind_; }
  const DriverVersion& version() const { return version_; }
  bool HasVersionText() const { return versionText_ != nullptr; }
  bool IsOpen() const { return device_ != nullptr; }
  bool EncryptionEnabled() const { return encryptionEnabled_; }
  bool HasSession() const { return blowfish_ != nullptr || capsuleSession_; }
  uint32_t sessionId() const { return sessionId_; }
  uint32_t sequenceNumber() const { return sequence_; }

  // Session and capsule steps, public for their tests (names as the protocol documents them).
  uint32_t _Initialize();
  // Empty (with its message) when the size query or the allocation fails.
  HeapBuffer _InitializeMessageCapsule(std::span<const uint8_t> payload);
  bool _Encrypt(std::span<uint8_t> capsule);
  bool _Decrypt(std::span<uint8_t> capsule, uint32_t blockCount);
  uint32_t _CalcCapsuleSize0040(std::span<const uint8_t> payload);
  uint32_t _Encrypt0040(std::span<uint8_t> capsule);
  uint32_t _Decrypt0040(std::span<uint8_t> capsule, uint32_t capsuleSize);

  // Capsule-0040 building blocks; CNG statuses (negative = failure).
  platform::NtStatus GenerateEcdhKeyPair();
  platform::NtStatus DeriveSharedKey(std::span<const uint8_t> peerPublicBlob);
  platform::NtStatus GenerateChannelKey(ChannelKey& channel);
  platform::NtStatus WrapKey(std::span<const uint8_t> plain, std::vector<uint8_t>& wrapped);
  platform::NtStatus UnwrapKey(std::span<const uint8_t> wrapped, std::vector<uint8_t>& plain);
  platform::NtStatus _EncryptComm(std::span<const uint8_t> plain, std::vector<uint8_t>& cipher, bool sizeOnly = false);
  platform::NtStatus DecryptComm(std::span<const uint8_t> cipher, std::vector<uint8_t>& plain);

 private:
  struct CapsuleKeys;  // key material of the capsule-0040 session

  uint32_t Fail(std::u16string_view text, uint32_t code);
  void SetMessage(std::u16string_view text);
  void ClearMessage() { message_.clear(); }
  void SetLastError(platform::Win32Error error);
  bool CallsAllowed() const { return version_.AtLeast(1, 0, 8); }

  // Discovery steps.
  uint32_t FindInterface(std::unique_ptr<platform::DeviceInterfaceSet>& set);
  uint32_t ReadDriverVersion(platform::DeviceInterfaceSet& set);
  // The interface's device path and, once per object, "DriverVersion".
  uint32_t LocateDevice(platform::DeviceInterfaceSet& set, std::u16string& devicePath);

  // Session set-up of each kind and the phase exchanges on 0x222000.
  uint32_t InitializeSessionDriver();
  uint32_t InitializeCapsuleDriver();
  platform::Win32Error Probe();
  bool Exchange(std::span<const uint8_t> request, std::span<uint8_t> reply);
  void SendClose(uint32_t sessionId);

  // Capsule framing shared by both kinds.
  // Only the payload's length counts.
  uint32_t CapsuleSizeFor(std::span<const uint8_t> payload);
  bool SealRequest(std::span<uint8_t> capsule);
  bool OpenReply(std::span<uint8_t> reply);

  // One misc function attempt of each kind; the reply lands in `packet`.
  uint32_t SendSessionPacket(std::span<uint8_t> packet, uint16_t requestLength, uint16_t replyLength);
  uint32_t SendCapsulePacket(std::span<uint8_t> packet, uint16_t requestLength, uint16_t replyLength);

  // The convenience call on a wrapper's packet; `status` is set on MISC_SUCCESS.
  uint32_t CallPacket(MiscPacket& packet, uint8_t& status);
  uint32_t CallWithFlags(uint16_t function, uint32_t flags, uint8_t& status);  // MF1303, MF1304, MF1306
  uint32_t ReadMiscTableHeader();

  platform::Devices& devices_;
  platform::Cng& cng_;
  platform::System& system_;
  HdrandState& random_;
  ChannelMemory& memory_;

  std::unique_ptr<platform::Device> device_;
  std::unique_ptr<std::array<char16_t, kVersionCapacity>> versionText_;
  DriverVersion version_;
  DriverKind kind_ = DriverKind::None;
  bool encryptionEnabled_ = true;
  uint32_t sessionId_ = 0;
  std::unique_ptr<BlowfishContext> blowfish_;  // kind-1 session cipher
  bool capsuleSession_ = false;                // kind-2 session marker
  uint32_t sequence_ = 0;
  std::unique_ptr<CapsuleKeys> capsuleKeys_;
  std::mutex capsuleKeysLock_;
  std::array<uint8_t, 128> miscTableHeader_{};
  std::u16string message_;
};

}  // namespace MiscCommon
