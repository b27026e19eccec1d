// How the updater reads the outcome of a misc function: one number for its log lines, and the
// updater status that the BIOS's answer to MF1307, MF1308 or MF130A stands for.
#pragma once

#include <cstdint>

#include "romwright/model/secure_update_settings.h"
#include "romwright/update/updater_status.h"

namespace romwright {

// The "Err=" of the log lines: the driver channel's result when the call did not go through,
// else the BIOS status.
uint32_t ErrValue(uint32_t callResult, uint8_t biosStatus);

// Call failed: CallFailed; 0 Done; 1 BiosError; 0xE0 BiosNotReady; 0xE1, 0xE2, 0xEF
// CapsuleRefused; 0xE3, 0xE4 BiosWithMeNotAllowed for a BIOS-with-ME capsule, else
// UnsupportedCapsule; 0xF0 BiosCodeF0; anything else CallFailed.
UpdaterStatus StatusFromBiosAnswer(uint32_t callResult, uint8_t biosStatus, CapsuleType capsule);

}  // namespace romwright
