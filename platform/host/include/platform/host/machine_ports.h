// Every port of the host backend adapted to one simulated machine: what ProcessPlatform() is for
// the process's own machine, and what an in-process test builds for a machine of its own.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "simulator/simulated_machine/simulated_machine.h"

namespace platform::host {

class MachinePorts {
 public:
  // `commandLine` is what GetCommandLineW answers. `interactive`: message boxes and dialogs the
  // profile does not answer are asked on the terminal.
  MachinePorts(simulator::SimulatedMachine& machine, std::u16string commandLine, bool interactive);
  ~MachinePorts();
  MachinePorts(const MachinePorts&) = delete;
  MachinePorts& operator=(const MachinePorts&) = delete;

  Platform& platform();

 private:
  struct Adapters;
  std::unique_ptr<Adapters> adapters_;
};

}  // namespace platform::host
