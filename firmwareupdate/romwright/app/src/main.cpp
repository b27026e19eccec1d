// Entry of the update program. The command line is read through the platform (GetCommandLineW);
// main's arguments only let the host backend build it. On Windows this is a GUI-subsystem program
// whose MinGW start-up calls main.
#include "platform/platform.h"
#include "romwright/app/romwright_run.h"

int main(int argc, char** argv) {
  platform::SetProcessArguments(argc, argv);
  romwright::CRomwrightRun run(romwright::RomwrightPortsOf(platform::ProcessPlatform()));
  return static_cast<int>(run.Run());
}
