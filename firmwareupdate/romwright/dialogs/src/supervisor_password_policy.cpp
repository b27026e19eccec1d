/*
 * Decides whether the supervisor password must be checked before an update, and runs the check
 * when it must. Preserved NVRAM or setup, or a PreservePassword setting the options support, each
 * return 0 before CheckSVP is read. Otherwise the check runs only when CheckSVP is nonzero, and it
 * is non-interactive whenever UiMode is nonzero.
 */
#include "romwright/dialogs/supervisor_password_policy.h"

#include "romwright/core/settings_table.h"

namespace romwright {

uint32_t CheckSupervisorPasswordPolicy(CBiosPassword& password, const CSecureUpdateSettings& options,
                                       CPolicySettings& settings, CLog& log, platform::WindowHandle owner) {
  if (settings.GetInt(PolicyKey::PreserveNVRAM) != 0 || settings.GetInt(PolicyKey::PreserveSetup) != 0) {
    log.LogDetail(u"Supervisor password check is skipped because it will be preserved.");
    return 0;
  }
  if (options.IsOptionAvailable(kPreservePasswordOption) && settings.GetInt(PolicyKey::PreservePassword) != 0) {
    log.LogDetail(u"Supervisor password check is skipped because it will be preserved by PreservePassword setting.");
    return 0;
  }
  if (settings.GetInt(PolicyKey::CheckSVP) != 0) {
    return password.CheckSupervisorPassword(owner, settings.GetInt(PolicyKey::UiMode) == 0);
  }
  return 0;
}

}  // namespace romwright
