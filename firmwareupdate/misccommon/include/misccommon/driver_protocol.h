// What the program fixes of the firmware-service driver: interface classes, I/O control codes,
// phase tags and record magics. Layouts of the records are declared where they are built.
#pragma once

#include <cstdint>

#include "base/guid.h"

namespace MiscCommon {

// {9B06DDF6-53D2-43A6-A88D-0DCE8416D39A}: the capsule driver (kind 2), tried first.
inline constexpr base::Guid kCapsuleDriverInterface =
    base::MakeGuid(0x9B06DDF6, 0x53D2, 0x43A6, {0xA8, 0x8D, 0x0D, 0xCE, 0x84, 0x16, 0xD3, 0x9A});
// {80DCC0C5-BD3E-4BC0-8A06-11EAE4AE7224}: the session driver (kind 1).
inline constexpr base::Guid kSessionDriverInterface =
    base::MakeGuid(0x80DCC0C5, 0xBD3E, 0x4BC0, {0x8A, 0x06, 0x11, 0xEA, 0xE4, 0xAE, 0x72, 0x24});

enum class DriverKind : uint32_t { None = 0, Session = 1, Capsule = 2 };

// I/O control codes (device type 0x22, METHOD_BUFFERED, FILE_ANY_ACCESS).
inline constexpr uint32_t kIoctlSessionSetup = 0x222000;     // probe, then "Ini1", "Ini2", "Ini3"
inline constexpr uint32_t kIoctlSessionClose = 0x222004;     // input: the 4-byte session id
inline constexpr uint32_t kIoctlEncapsulated = 0x222008;     // a capsule carrying one of the inner codes
inline constexpr uint32_t kIoctlMiscTableHeader = 0x222940;  // 128-byte header, sent directly
inline constexpr uint32_t kIoctlMiscFunction = 0x222944;     // inner
inline constexpr uint32_t kIoctlRegistryWrite = 0x222948;    // inner
inline constexpr uint32_t kIoctlRegistryQuery = 0x22294C;    // inner
inline constexpr uint32_t kIoctlMiscTableData = 0x222968;    // inner, kind 1 only
inline constexpr uint32_t kIoctlMiscFunctionUnscrambled = 0x222970;  // inner, kind 2 only

// Phase tags: "Ini1", "Ini2", "Ini3" in memory order.
inline constexpr uint32_t kTagIni1 = 0x31696E49;
inline constexpr uint32_t kTagIni2 = 0x32696E49;
inline constexpr uint32_t kTagIni3 = 0x33696E49;

// Registry records: "RgQI", "RgQO", "RegW" in memory order.
inline constexpr uint32_t kRegistryQueryMagic = 0x49516752;
inline constexpr uint32_t kRegistryReplyMagic = 0x4F516752;
inline constexpr uint32_t kRegistryWriteMagic = 0x57676552;

inline constexpr uint32_t kHkeyLocalMachine = 0x80000002;
inline constexpr uint32_t kHkeyCurrentUser = 0x80000001;
inline constexpr uint32_t kRegDword = 4;

// Misc function packet header: [0] function low byte / BIOS status, [1] group (bit 7 on a kind-2
// driver: unscrambled), [2] uint16 request length, [4] uint16 reply length, [6] uint16 reserved.
inline constexpr uint32_t kMiscHeaderSize = 8;
inline constexpr uint8_t kMiscStatusSuccess = 0;
inline constexpr uint8_t kMiscStatusBusy = 4;
inline constexpr uint8_t kMiscUnscrambledGroupBit = 0x80;

// Win32 codes the channel sets that the shared list does not carry.
inline constexpr uint32_t kErrorBufferOverflow = 111;
inline constexpr uint32_t kErrorInternalError = 1359;

}  // namespace MiscCommon
