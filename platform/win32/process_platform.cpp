#include "platform/platform.h"
#include "dialogs/win32_dialogs.h"
#include "dialogs/win32_update_dialogs.h"
#include "win32_cng.h"
#include "win32_com_runtime.h"
#include "win32_command_line.h"
#include "win32_decompressor.h"
#include "win32_devices.h"
#include "win32_file_system.h"
#include "win32_firmware_environment.h"
#include "win32_ini_profile.h"
#include "win32_mutexes.h"
#include "win32_os_version.h"
#include "win32_present_devices.h"
#include "win32_processes.h"
#include "win32_resources.h"
#include "win32_security.h"
#include "win32_shutdown.h"
#include "win32_system.h"
#include "win32_user_interface.h"
#include "win32_windowing.h"
#include "win32_wmi.h"

namespace platform {

void SetProcessArguments(int /*argc*/, const char* const* /*argv*/) {}

Platform& ProcessPlatform() {
  static win32::Win32FileSystem files;
  static win32::Win32System system;
  static win32::Win32IniProfile ini;
  static win32::Win32CommandLineSplitter commandLine;
  static win32::Win32Resources resources;
  static win32::Win32Decompressor decompressor;
  static win32::Win32UserInterface ui;
  static win32::Win32Devices devices;
  static win32::Win32Cng cng;
  static win32::Win32Mutexes mutexes;
  static win32::Win32Processes processes;
  static win32::Win32Wmi wmi;
  static win32::Win32PresentDevices presentDevices;
  static win32::Win32Dialogs dialogs;
  static win32::Win32OsVersion osVersion;
  static win32::Win32ComRuntime com;
  static win32::Win32Windowing windowing;
  static win32::Win32Security security;
  static win32::Win32FirmwareEnvironment firmwareEnvironment;
  static win32::Win32Shutdown shutdown;
  static win32::Win32UpdateDialogs updateDialogs;
  static Platform platform{&files,          &system,    &ini,       &commandLine,        &resources,
                           &decompressor,   &ui,        &devices,   &cng,                &mutexes,
                           &processes,      &wmi,       &presentDevices, &dialogs,        &osVersion,
                           &com,            &windowing, &security,  &firmwareEnvironment, &shutdown, &updateDialogs};
  return platform;
}

}  // namespace platform
