// The BIOS update interface as MF1300 reports it, and what it allows: which capsule types it
// takes with a typed upload flag, and the flag each type is uploaded with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "misccommon/packets/update_packets.h"
#include "romwright/model/secure_update_settings.h"

namespace romwright {

// The interface as the MF1300 reply reports it.
using UpdateInterface = MiscCommon::UpdateInterfaceReply;

// Whether the interface takes the type with its own upload flag (and answers MF1307 to MF130A
// for it); otherwise the type goes the legacy way, if at all.
bool InterfaceSupportsType(const UpdateInterface& updateInterface, CapsuleType type);

// The MF1301 upload flag of the type on this interface; none when the type cannot be uploaded.
std::optional<uint16_t> UploadFlag(const UpdateInterface& updateInterface, CapsuleType type);

}  // namespace romwright
