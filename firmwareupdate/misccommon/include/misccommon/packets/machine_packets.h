// Layouts of the misc functions that read what the machine carries: BIOS information, EC, ME,
// batteries, power and a few BIOS settings. Offsets count from the start of the packet (the 8-byte
// header included); all fields little-endian. A reader takes the whole reply packet and returns
// nullopt when it is shorter than the layout, never reading past it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace MiscCommon {

// Firmware version as the BIOS hands it over: four version bytes, then the M number.
struct VersionBytes {
  uint8_t major = 0;
  uint8_t minor = 0;
  uint8_t level = 0;
  uint8_t suffix = 0;   // a character, or 0 (or a blank on an EC) for none
  uint8_t mNumber = 0;
};

// MF010C, 32 / 32: a BIOS setting.
//   request [8] uint32 0x90, [12] uint32 selector (0 to 255), [16] uint32 0x010C0090, rest 0
//   reply   [12] uint8 bit width of the value, [20] uint32 value
inline constexpr uint16_t kMf010cSelectorHardDiskLock = 2;
inline constexpr uint16_t kMf010cSelectorTotalMemoryEncryption = 153;
struct BiosSettingReply {
  uint8_t bitWidth = 0;
  uint32_t rawValue = 0;
  // The value cut to its bit width, as callers use it.
  uint32_t Value() const { return bitWidth >= 32 ? rawValue : rawValue & ((1u << bitWidth) - 1u); }
};
std::optional<BiosSettingReply> ReadBiosSettingReply(std::span<const uint8_t> packet);

// MF0111, 22 / 22 + n: whether a device exists.
//   request [8] uint16 first id, [10] uint16 second id, [20] uint16 n
//   reply   [12], [14], [16], [18] uint16 words (bit 0 of [14]: the device exists), [22] n bytes
struct DeviceQueryReply {
  std::array<uint16_t, 4> words{};
  bool DeviceExists() const { return (words[1] & 1) != 0; }
};
std::optional<DeviceQueryReply> ReadDeviceQueryReply(std::span<const uint8_t> packet);

// MF011F, 10 / 80: the current BIOS.
//   reply [8] 16-byte BIOS id (ASCII, not necessarily terminated), [32] four version bytes,
//         [36] M number, [40] uint16 build, [42] uint16 sVer, [48] 8-byte serial number,
//         [56] 20-byte model number. Bytes 24 to 31 and 44 to 47 carry nothing the program uses.
struct BiosInformationReply {
  std::array<uint8_t, 16> biosId{};
  VersionBytes version;
  uint16_t build = 0;
  uint16_t sver = 0;
  std::array<uint8_t, 8> serial{};
  std::array<uint8_t, 20> model{};
};
std::optional<BiosInformationReply> ReadBiosInformationReply(std::span<const uint8_t> packet);

// MF020F, 8 / 16: the EC firmware version.
//   reply [9] four version bytes, [13] M number
std::optional<VersionBytes> ReadEcVersionReply(std::span<const uint8_t> packet);

// MF021B, 9 / 9: one EC byte.   request [8] uint8 EC address; reply [8] uint8 value.
// MF021D, 9 / 10: one EC word.  request [8] uint8 EC address; reply [8] uint16 value (0xFFFF: none).
inline constexpr uint8_t kEcAddressBus = 0x00;       // 5 or less: LPC EC; 6 or more: eSPI EC
inline constexpr uint8_t kEcAddressPowerFlags = 0x08;  // bit 0 AC, bit 1 battery 1, bit 2 battery 2
inline constexpr uint8_t kEcAddressEcId = 0xF8;
std::optional<uint8_t> ReadEcByteReply(std::span<const uint8_t> packet);
std::optional<uint16_t> ReadEcWordReply(std::span<const uint8_t> packet);

// MF021E, 12 / 12: one EC command.
//   request [8] four command bytes; reply [8] four answer bytes ([8] is 0 when the EC accepted it)
using EcCommandBytes = std::array<uint8_t, 4>;
std::optional<EcCommandBytes> ReadEcCommandReply(std::span<const uint8_t> packet);

// MF0248, 10 / 18: one battery's firmware.
//   request [8] uint16 battery index
//   reply   [8] uint16 flags (bit 0: present), [10] four uint16 version words
struct BatteryReply {
  uint16_t flags = 0;
  std::array<uint16_t, 4> version{};
  bool Present() const { return (flags & 1) != 0; }
};
std::optional<BatteryReply> ReadBatteryReply(std::span<const uint8_t> packet);

// MF02B0 (ME) and MF02E1 (TXE), 8 / 16: the engine firmware version.
//   reply [8] uint16 major, [10] uint16 minor, [12] uint16 hotfix, [14] uint16 build
struct EngineVersionReply {
  uint16_t major = 0, minor = 0, hotfix = 0, build = 0;
};
std::optional<EngineVersionReply> ReadEngineVersionReply(std::span<const uint8_t> packet);

// MF02B3, 12 / 12: the ME SKU.   reply [8] uint16 SKU, [10] uint16 not used.
std::optional<uint16_t> ReadMeSkuReply(std::span<const uint8_t> packet);

// MF02E3, 8 / 9: the AC adaptor.   reply [8] uint8, nonzero when an AC adaptor is plugged.
std::optional<uint8_t> ReadAcStatusReply(std::span<const uint8_t> packet);

}  // namespace MiscCommon
