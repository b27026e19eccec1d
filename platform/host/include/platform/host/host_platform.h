// The host backend's process-wide wiring: the ports of ProcessPlatform() adapted to one simulated
// machine. Host programs hand their arguments over before the first ProcessPlatform() call:
//
//   int main(int argc, char** argv) {
//     platform::SetProcessArguments(argc, argv);
//     ...
#pragma once

#include <memory>
#include <string>

#include "simulator/simulated_machine/simulated_machine.h"

namespace platform::host {

// The process's arguments (argv[0] is replaced by the machine's program path in CommandLine()).
// Later calls after ProcessPlatform() has been built change nothing.
void SetArguments(int argc, const char* const* argv);

// The machine a host program runs on: the profile `profileFile` (the default machine when null or
// empty) merged over the default machine, with `sandboxOverride`, its sandbox prepared.
bool LoadHostMachine(const char* profileFile, const char* sandboxOverride,
                     std::unique_ptr<simulator::SimulatedMachine>& machine, std::string& error);

// The simulated machine of this process (LoadHostMachine with ROMWRIGHT_MACHINE and
// ROMWRIGHT_SANDBOX), built on first use; every port of ProcessPlatform() works on it. A bad profile
// prints its error and ends the process with exit code 1.
simulator::SimulatedMachine& ProcessMachine();

}  // namespace platform::host
