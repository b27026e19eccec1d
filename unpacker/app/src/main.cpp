// Entry of the unpacker. The command line is read through the platform (GetCommandLineW); main's
// arguments only let the host backend build it. On Windows this is a GUI-subsystem program whose
// MinGW start-up calls main.
#include "platform/platform.h"
#include "program_arguments.h"
#include "unpacker/app/unpacker_run.h"
#include "unpacker/machine_check/model_check.h"

int main(int argc, char** argv) {
  platform::SetProcessArguments(argc, argv);
  platform::Platform& platform = platform::ProcessPlatform();
  // The process's COM apartment lives as long as this object, from before the run to its end.
  unpacker::CModelCheck modelCheck(*platform.wmi, true);
  const unpacker::UnpackerPorts ports{*platform.files,    *platform.system,    *platform.resources,
                                      *platform.ui,       *platform.mutexes,   *platform.processes,
                                      *platform.presentDevices, platform.dialogs};
  unpacker::CUnpackerRun run(ports, modelCheck);
  return static_cast<int>(run.Run(unpacker::ProgramArgumentText(platform)));
}
