// Whether Windows was booted through UEFI or a legacy BIOS, as the run logs it.
#pragma once

#include "platform/firmware_environment.h"
#include "platform/security.h"

namespace romwright {

// u"Legacy" when the firmware-variable read cannot be resolved or fails with
// ERROR_INVALID_FUNCTION; u"UEFI" in every other case, also when the privilege could not be enabled.
const char16_t* ProbeBootMode(platform::FirmwareEnvironment& firmware, platform::Security& security);

}  // namespace romwright
