// The host backend's process-wide wiring. Host programs hand their arguments over before the
// first ProcessPlatform() call:
//
//   int main(int argc, char** argv) {
//     platform::host::SetArguments(argc, argv);
//     ...
#pragma once

#include "simulator/bios/simulated_bios.h"
#include "simulator/driver/simulated_driver.h"
#include "simulator/machine/machine_profile.h"

namespace platform::host {

// The process's arguments (argv[0] is replaced by the machine's program path in CommandLine()).
// Later calls after ProcessPlatform() has been built change nothing.
void SetArguments(int argc, const char* const* argv);

// The machine profile of this process (ROMWRIGHT_MACHINE, else the default machine), loaded and
// its sandbox prepared on first use. A bad profile prints its error and ends the process with
// exit code 1.
const simulator::machine::MachineProfile& ProcessMachineProfile();

// The process's simulated firmware-service driver, behind the devices of ProcessPlatform(); the
// simulated BIOS registers its functions on it.
simulator::driver::SimulatedDriver& ProcessSimulatedDriver();

// The process's simulated BIOS, registered on that driver. The host's shutdown and restart call
// its Restart() or Shutdown(): after an accepted update request that writes the new firmware into
// the machine's state in the sandbox, which the next run then sees.
simulator::bios::SimulatedBios& ProcessSimulatedBios();

}  // namespace platform::host
