// The GUIDs that the image readers look for.
#pragma once

#include <array>
#include <cstddef>

#include "base/guid.h"

namespace firmware {

// Firmware file systems a volume may carry: {7A9354D9-0468-444A-81CE-0BF617D890DF} (FFS1),
// {8C8CE578-8A3D-4F1C-9935-896185C32DD3} (FFS2), {5473C07A-3DCB-4DCA-BD6F-1E9689E7349A} (FFS3).
inline constexpr base::Guid kFirmwareFileSystem1Guid =
    base::MakeGuid(0x7A9354D9, 0x0468, 0x444A, {0x81, 0xCE, 0x0B, 0xF6, 0x17, 0xD8, 0x90, 0xDF});
inline constexpr base::Guid kFirmwareFileSystem2Guid =
    base::MakeGuid(0x8C8CE578, 0x8A3D, 0x4F1C, {0x99, 0x35, 0x89, 0x61, 0x85, 0xC3, 0x2D, 0xD3});
inline constexpr base::Guid kFirmwareFileSystem3Guid =
    base::MakeGuid(0x5473C07A, 0x3DCB, 0x4DCA, {0xBD, 0x6F, 0x1E, 0x96, 0x89, 0xE7, 0x34, 0x9A});
inline constexpr std::array<base::Guid, 3> kFirmwareFileSystemGuids = {kFirmwareFileSystem1Guid, kFirmwareFileSystem2Guid,
                                                                 kFirmwareFileSystem3Guid};

// The volume that ends the ROM (an FFS2 volume) holds this file {0B4AE6BE-6DA6-4908-8A71-7E6A8A33B11C},
// whose data carries the marker {6A6D576A-8F38-45E7-97C0-8ACD9E992674} at its byte 4.
inline constexpr base::Guid kEndOfRomVolumeFileGuid =
    base::MakeGuid(0x0B4AE6BE, 0x6DA6, 0x4908, {0x8A, 0x71, 0x7E, 0x6A, 0x8A, 0x33, 0xB1, 0x1C});
inline constexpr base::Guid kEndOfRomMarkerGuid =
    base::MakeGuid(0x6A6D576A, 0x8F38, 0x45E7, {0x97, 0xC0, 0x8A, 0xCD, 0x9E, 0x99, 0x26, 0x74});
inline constexpr size_t kEndOfRomMarkerOffset = 4;

// The firmware file whose body is the NVRAM store {CEF5B9A3-476D-497F-9FDC-E98143E0422C}.
inline constexpr base::Guid kNvramStoreFileGuid =
    base::MakeGuid(0xCEF5B9A3, 0x476D, 0x497F, {0x9F, 0xDC, 0xE9, 0x81, 0x43, 0xE0, 0x42, 0x2C});
// Vendor of "StdDefaults", whose data is an inner store {4599D26F-1A11-49B8-B91F-858745CFF824}.
inline constexpr base::Guid kStdDefaultsGuid =
    base::MakeGuid(0x4599D26F, 0x1A11, 0x49B8, {0xB9, 0x1F, 0x85, 0x87, 0x45, 0xCF, 0xF8, 0x24});
// Vendor of "Setup" {EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9}.
inline constexpr base::Guid kSetupGuid =
    base::MakeGuid(0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9});
// Vendor of "AMITSESetup" {C811FA38-42C8-4579-A9BB-60E94EDDFB34}.
inline constexpr base::Guid kAmiTseSetupGuid =
    base::MakeGuid(0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34});

}  // namespace firmware
