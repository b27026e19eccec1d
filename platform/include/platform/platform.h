// The set of ports a program is built from. Each backend provides one instance for the process;
// tests build their own from fakes.
#pragma once

#include <memory>

#include "platform/cng.h"
#include "platform/com_runtime.h"
#include "platform/command_line.h"
#include "platform/decompressor.h"
#include "platform/devices.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/firmware_environment.h"
#include "platform/ini_profile.h"
#include "platform/mutexes.h"
#include "platform/os_version.h"
#include "platform/present_devices.h"
#include "platform/processes.h"
#include "platform/resources.h"
#include "platform/security.h"
#include "platform/shutdown.h"
#include "platform/system.h"
#include "platform/update_dialogs.h"
#include "platform/user_interface.h"
#include "platform/windowing.h"
#include "platform/wmi.h"

namespace platform {

struct Platform {
  FileSystem* files = nullptr;
  System* system = nullptr;
  IniProfile* ini = nullptr;
  CommandLineSplitter* commandLine = nullptr;
  Resources* resources = nullptr;
  Decompressor* decompressor = nullptr;
  UserInterface* ui = nullptr;
  Devices* devices = nullptr;
  Cng* cng = nullptr;
  Mutexes* mutexes = nullptr;
  Processes* processes = nullptr;
  Wmi* wmi = nullptr;
  PresentDevices* presentDevices = nullptr;
  Dialogs* dialogs = nullptr;
  OsVersion* osVersion = nullptr;
  ComRuntime* com = nullptr;
  Windowing* windowing = nullptr;
  Security* security = nullptr;
  FirmwareEnvironment* firmwareEnvironment = nullptr;
  Shutdown* shutdown = nullptr;
  UpdateDialogs* updateDialogs = nullptr;
};

// Hands main's arguments to the backend before the first ProcessPlatform() call. The host builds
// the program's command line (GetCommandLineW) from them; Windows has its own and ignores them.
void SetProcessArguments(int argc, const char* const* argv);

// The backend of this build (Win32, or the host's simulated machine). Created on first use.
Platform& ProcessPlatform();

}  // namespace platform
