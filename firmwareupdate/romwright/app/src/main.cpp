// Entry of the update program. The command line is read through the platform (GetCommandLineW);
// main's arguments only let the host backend build it. On Windows this is a GUI-subsystem program
// whose MinGW start-up calls main.
#include "platform/platform.h"
#include "romwright/app/romwright_run.h"

int main(int argc, char** argv) {
  platform::SetProcessArguments(argc, argv);
  platform::Platform& platform = platform::ProcessPlatform();
  const romwright::RomwrightPorts ports{
      *platform.files,     *platform.system,    *platform.ini,      *platform.commandLine,
      *platform.resources, *platform.decompressor, *platform.ui,    *platform.devices,
      *platform.cng,       *platform.mutexes,   *platform.osVersion, *platform.com,
      *platform.windowing, *platform.security,  *platform.firmwareEnvironment, *platform.shutdown,
      *platform.updateDialogs};
  romwright::CRomwrightRun run(ports);
  return static_cast<int>(run.Run());
}
