// Entry of the update program. The command line is read through the platform (GetCommandLineW),
// so the arguments of main are not used; on Windows this is a GUI-subsystem program whose
// MinGW start-up calls main.
#include "app/romwright_run.h"
#include "platform/platform.h"

int main() {
  romwright::CRomwrightRun run(platform::ProcessPlatform());
  return static_cast<int>(run.Run());
}
