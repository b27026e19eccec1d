/*
 * Shuts down or restarts the machine. Where the wpeutil tool is found, it is launched hidden with
 * "reboot" or "shutdown". Otherwise the shutdown privilege is enabled and Windows is asked to exit
 * with force, powering off on shutdown.
 */
#include "romwright/core/shutdown_windows.h"

#include <string>

#include "romwright/core/scoped_privilege.h"
#include "wpeutil_path.h"

namespace romwright {
namespace {

// ShellExecuteW's values up to 32 are errors.
constexpr intptr_t kLastShellExecuteError = 32;

bool RunWpeutil(const ShutdownPorts& ports, CLog& log, const std::u16string& wpeutil, bool reboot) {
  const intptr_t result = ports.shutdown.ShellExecute(u"open", wpeutil, reboot ? u"reboot" : u"shutdown",
                                                      platform::kSwHide);
  // Results of 32 and below are errors and are logged as the code.
  if (result > kLastShellExecuteError) return true;
  log.LogAt(CLog::kDetailLevel, u"Failed to run wpeutil.exe, code = %u", static_cast<uint32_t>(result));
  return false;
}

}  // namespace

bool ShutdownWindows(const ShutdownPorts& ports, CLog& log, bool reboot) {
  std::u16string wpeutil;
  if (WpeutilPath(ports.osVersion, wpeutil) && ports.files.Exists(wpeutil)) {
    // A failed launch returns false without trying the privilege route.
    return RunWpeutil(ports, log, wpeutil, reboot);
  }
  CScopedPrivilege privilege(ports.security);
  // Any failed privilege step stops the shutdown.
  if (!privilege.EnablePrivilege(u"SeShutdownPrivilege") && privilege.lastError() != platform::kErrorSuccess) {
    return false;
  }
  const uint32_t flags = reboot ? platform::kEwxReboot | platform::kEwxForce
                                : platform::kEwxShutdown | platform::kEwxForce | platform::kEwxPowerOff;
  platform::Win32Error error = platform::kErrorSuccess;
  if (ports.shutdown.ExitWindows(flags, 0, error)) return true;
  log.LogAt(CLog::kDetailLevel, u"Failed to shutdown Windows");
  return false;
}

}  // namespace romwright
