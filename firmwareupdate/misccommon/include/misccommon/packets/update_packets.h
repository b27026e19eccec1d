// Layouts of the misc functions that hand a capsule to the BIOS and read what it thinks of it.
// Offsets count from the start of the packet (header included); all fields little-endian.
// Readers return nullopt for a reply shorter than the layout.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "misccommon/packets/machine_packets.h"

namespace MiscCommon {

// A 4-byte check result as the BIOS lays it out; bit n of byte n / 8 is result bit n.
using CheckResult4 = std::array<uint8_t, 4>;
using CheckResult32 = std::array<uint8_t, 32>;
uint32_t CheckResultValue(const CheckResult4& result);  // the bytes as one little-endian word

// MF1300, 8 / 26: the update interface.
//   reply [8] uint16 major, [10] uint16 minor, [12] uint32 flags, [16] uint32 ROM size,
//         [20] uint32 BIOS size, [24] uint16 largest chunk the BIOS accepts
struct UpdateInterfaceReply {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint32_t flags = 0;
  uint32_t romSize = 0;
  uint32_t biosSize = 0;
  uint16_t upload = 0;

  // "I/F at least m": any nonzero major counts as newer than every 0.m.
  bool AtLeast(uint16_t wantedMinor) const { return major != 0 || minor >= wantedMinor; }
};
std::optional<UpdateInterfaceReply> ReadUpdateInterfaceReply(std::span<const uint8_t> packet);

// MF1301, 16 + n / 8: one chunk of the capsule.
//   request [8] uint16 upload flag, [10] uint16 n (at most 65,519), [12] uint32 offset, [16] n bytes
inline constexpr size_t kMaxUploadChunk = 0xFFFF - 16;

// MF1302, 12 / 128: the legacy BIOS capsule check.
//   reply [8] 16-byte current BIOS id, [24] uint16 current build, [27] current version bytes,
//         [32] 8-byte serial, [40] 20-byte model (the current side is not used);
//         [64] 16-byte capsule BIOS id, [80] uint16 capsule build, [83] capsule version bytes,
//         [96] 32-byte check result
struct CapsuleBiosReply {
  std::array<uint8_t, 16> biosId{};
  VersionBytes version;
  uint16_t build = 0;
  CheckResult32 checkResult{};
};
std::optional<CapsuleBiosReply> ReadCapsuleBiosReply(std::span<const uint8_t> packet);

// MF1303 (migration flags), MF1304 (update flags), MF1306 (legacy EC update flags), 12 / 8:
//   request [8] uint32 flags

// MF1305, 12 / 22: the legacy LPC EC capsule check.
//   reply [8] current EC id, [9] current version bytes, [14] uint16 flag word (bits 0 and 1: the
//         BIOS refuses the capsule), [16] capsule EC id, [17] capsule version bytes
struct CapsuleEcReply {
  uint8_t currentId = 0;
  VersionBytes current;
  uint16_t flagWord = 0;
  uint8_t capsuleId = 0;
  VersionBytes capsule;
};
std::optional<CapsuleEcReply> ReadCapsuleEcReply(std::span<const uint8_t> packet);

// MF1307, 12 / 12: the BIOS checks the uploaded capsule; nothing but the status comes back.

// MF1308, 12 / by sub-function: the image information of one firmware in the capsule.
//   request [8] uint16 sub-function, [10] uint16 index (battery index; USB-PD controller)
enum class ImageInformation : uint16_t { Bios = 0, Me = 1, Battery = 2, LpcEc = 3, BaseEc = 4, EspiEc = 5, UsbPd = 6 };
// Reply length of each sub-function; 0 for one the BIOS does not know.
size_t ImageInformationReplyLength(uint16_t subFunction);

//   BIOS (80): [8] 16-byte image BIOS id, [32] version bytes, [40] uint16 build, [42] uint16 sVer,
//              [48] 32-byte check result
struct ImageBiosReply {
  std::array<uint8_t, 16> biosId{};
  VersionBytes version;
  uint16_t build = 0;
  uint16_t sver = 0;
  CheckResult32 checkResult{};
};
std::optional<ImageBiosReply> ReadImageBiosReply(std::span<const uint8_t> packet);

//   ME (28): [8] four uint16 version words, [20] uint16 SKU, [24] check result
struct ImageMeReply {
  EngineVersionReply version;
  uint16_t sku = 0;
  CheckResult4 checkResult{};
};
std::optional<ImageMeReply> ReadImageMeReply(std::span<const uint8_t> packet);

//   battery (26): [8] uint16 target index, [10] four uint16 version words, [22] check result
struct ImageBatteryReply {
  uint16_t target = 0;
  std::array<uint16_t, 4> version{};
  CheckResult4 checkResult{};
};
std::optional<ImageBatteryReply> ReadImageBatteryReply(std::span<const uint8_t> packet);

//   LPC, base and eSPI EC (20): [8] image EC id, [9] version bytes, [16] check result
struct ImageEcReply {
  uint8_t ecId = 0;
  VersionBytes version;
  CheckResult4 checkResult{};
};
std::optional<ImageEcReply> ReadImageEcReply(std::span<const uint8_t> packet);

//   USB-PD (76): [8] uint64 USB-PD value, [72] check result
struct ImageUsbPdReply {
  uint64_t value = 0;
  CheckResult4 checkResult{};
};
std::optional<ImageUsbPdReply> ReadImageUsbPdReply(std::span<const uint8_t> packet);

// MF1309, 20 / 20: supported flag bits and the update configuration.
//   request [8] uint32 sub-function, [12] uint32 flag category, [16] uint32 value (set only)
//   reply   [16] uint32 supported bits (get only)
inline constexpr uint32_t kMf1309GetSupportedInformation = 0;
inline constexpr uint32_t kMf1309SetUpdateConfiguration = 2;
std::optional<uint32_t> ReadSupportedInformationReply(std::span<const uint8_t> packet);

// MF130A, 12 / 8: requests the update at the next shutdown or restart; status only.

}  // namespace MiscCommon
