// A hard disk locked by a password that the update would not keep: the check runs only when the
// supervisor password is not kept either (neither NVRAM nor setup preserved, nor the passwords).
#pragma once

#include <cstdint>

#include "misccommon/misc_common.h"
#include "romwright/core/log.h"
#include "romwright/core/policy_settings.h"
#include "romwright/model/secure_update_settings.h"

namespace romwright {

// Whether the BIOS can keep the passwords over the update (update option 13 is available).
bool SupportsPasswordPreservation(const CSecureUpdateSettings& options);

// 0 or kErrorHardDiskLocked. A BIOS that cannot tell the lock state counts as unlocked.
uint32_t CheckHardDiskLock(MiscCommon::CMiscCommon& channel, const CSecureUpdateSettings& options,
                           CPolicySettings& settings, CLog& log);

}  // namespace romwright
