/*
 * Turns a misc function's outcome into the number logged as Err= and into an UpdaterStatus. A
 * failed channel call always takes precedence over the BIOS status byte.
 */
#include "romwright/update/bios_answer.h"

#include "misccommon/misc_error.h"

namespace romwright {

uint32_t ErrValue(uint32_t callResult, uint8_t biosStatus) {
  return callResult != MiscCommon::MISC_SUCCESS ? callResult : biosStatus;
}

// A failed call ends here, so its status byte is never mapped.
UpdaterStatus StatusFromBiosAnswer(uint32_t callResult, uint8_t biosStatus, CapsuleType capsule) {
  if (callResult != MiscCommon::MISC_SUCCESS) return UpdaterStatus::CallFailed;
  switch (biosStatus) {
    case 0x00: return UpdaterStatus::Done;
    case 0x01: return UpdaterStatus::BiosError;
    case 0xE0: return UpdaterStatus::BiosNotReady;
    case 0xE1:
    case 0xE2:
    case 0xEF: return UpdaterStatus::CapsuleRefused;
    case 0xE3:
    case 0xE4:
      // Only these two codes depend on the capsule type.
      return capsule == CapsuleType::BiosWithMe ? UpdaterStatus::BiosWithMeNotAllowed
                                                : UpdaterStatus::UnsupportedCapsule;
    case 0xF0: return UpdaterStatus::BiosCodeF0;
    // Any unlisted code, 0x02 included, counts as a failed call.
    default: return UpdaterStatus::CallFailed;
  }
}

}  // namespace romwright
