// The BIOS update interface as MF1300 reports it, and what it allows: which capsule types it
// takes with a typed upload flag, and the flag each type is uploaded with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "romwright/model/secure_update_settings.h"

namespace romwright {

// MF1300 reply: [8] uint16 major, [10] uint16 minor, [12] uint32 flags, [16] uint32 ROM size,
// [20] uint32 BIOS size, [24] uint16 largest chunk the BIOS accepts.
struct UpdateInterface {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint32_t flags = 0;
  uint32_t romSize = 0;
  uint32_t biosSize = 0;
  uint16_t upload = 0;

  // "I/F at least m": any nonzero major counts as newer than every 0.m.
  bool AtLeast(uint16_t wantedMinor) const { return major != 0 || minor >= wantedMinor; }
};

// All zero when the reply is too short.
UpdateInterface ParseUpdateInterface(std::span<const uint8_t> reply);

// Whether the interface takes the type with its own upload flag (and answers MF1307 to MF130A
// for it); otherwise the type goes the legacy way, if at all.
bool InterfaceSupportsType(const UpdateInterface& updateInterface, CapsuleType type);

// The MF1301 upload flag of the type on this interface; none when the type cannot be uploaded.
std::optional<uint16_t> UploadFlag(const UpdateInterface& updateInterface, CapsuleType type);

}  // namespace romwright
