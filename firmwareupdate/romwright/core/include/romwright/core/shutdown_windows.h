// Ending Windows so that the BIOS performs the update: "wpeutil.exe" on Windows PE, ExitWindowsEx
// with the shutdown privilege on full Windows.
#pragma once

#include "platform/files.h"
#include "platform/os_version.h"
#include "platform/security.h"
#include "platform/shutdown.h"
#include "romwright/core/log.h"

namespace romwright {

struct ShutdownPorts {
  platform::Shutdown& shutdown;
  platform::Security& security;
  platform::OsVersion& osVersion;
  platform::FileSystem& files;
};

// Restarts (`reboot`) or shuts down Windows; true when the request was accepted. Failures are
// logged at level 2.
bool ShutdownWindows(const ShutdownPorts& ports, CLog& log, bool reboot);

}  // namespace romwright
