// Whether the supervisor password is to be asked for before the update: not when the update keeps
// it anyway (NVRAM or setup preserved, or the passwords preserved where the BIOS can), not when
// CheckSVP is 0; otherwise the password check, interactive unless UiMode is nonzero.
#pragma once

#include <cstdint>

#include "platform/user_interface.h"
#include "romwright/core/log.h"
#include "romwright/core/policy_settings.h"
#include "romwright/dialogs/bios_password.h"
#include "romwright/model/secure_update_settings.h"

namespace romwright {

// The update option that keeps the passwords.
inline constexpr uint32_t kPreservePasswordOption = 13;

uint32_t CheckSupervisorPasswordPolicy(CBiosPassword& password, const CSecureUpdateSettings& options,
                                       CPolicySettings& settings, CLog& log, platform::WindowHandle owner);

}  // namespace romwright
