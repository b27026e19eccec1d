/*
 * Refuses the update while hard disk lock is enabled. The check is skipped when CheckHddLock is 0,
 * when PreserveNVRAM or PreserveSetup is set, or when the update options offer password
 * preservation and PreservePassword is set. The lock state comes from a single MF010C query.
 */
#include "romwright/checks/hard_disk_lock.h"

#include "romwright/core/error_codes.h"

namespace romwright {

bool SupportsPasswordPreservation(const CSecureUpdateSettings& options) {
  return options.IsOptionAvailable(kOptionPreservePassword);
}

uint32_t CheckHardDiskLock(MiscCommon::CMiscCommon& channel, const CSecureUpdateSettings& options,
                           CPolicySettings& settings, CLog& log) {
  if (settings.GetInt(PolicyKey::CheckHddLock) == 0) {
    log.LogDetail(u"Hard Disk Lock check is skipped.");
    return 0;
  }
  if (settings.GetInt(PolicyKey::PreserveNVRAM) != 0 || settings.GetInt(PolicyKey::PreserveSetup) != 0) {
    log.LogDetail(u"Hard Disk Lock check is skipped because SVP will be preserved.");
    return 0;
  }
  if (SupportsPasswordPreservation(options) && settings.GetInt(PolicyKey::PreservePassword) != 0) {
    log.LogDetail(u"Hard Disk Lock check is skipped because SVP will be preserved by PreservePassword setting.");
    return 0;
  }

  uint8_t status = 0;
  uint32_t value = 0;
  // A failed call or a nonzero status reads as unlocked, so only a successful query with a nonzero
  // value refuses the update.
  const bool locked = channel.MF010C(MiscCommon::kMf010cSelectorHardDiskLock, status, value) ==
                          MiscCommon::MISC_SUCCESS &&
                      status == 0 && value != 0;
  log.LogDetail(u"Hard Disk Lock is %s.", locked ? u"Enabled" : u"Disabled");
  if (!locked) return 0;
  log.LogDetail(u"It is treated as an error.");
  return kErrorHardDiskLocked;
}

}  // namespace romwright
