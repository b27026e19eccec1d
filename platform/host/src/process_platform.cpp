#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/common/command_line_rules.h"
#include "platform/host/host_platform.h"
#include "platform/host/machine_ports.h"
#include "platform/platform.h"

namespace platform {
namespace host {
namespace {

using simulator::SimulatedMachine;
using simulator::machine::MachineProfile;

std::vector<std::string>& ProcessArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

// GetCommandLineW of the simulated process: the machine's program path, then the arguments.
std::u16string BuildCommandLine(const MachineProfile& profile) {
  std::vector<std::u16string> arguments{profile.folders.program};
  const std::vector<std::string>& given = ProcessArguments();
  for (size_t i = 1; i < given.size(); ++i) arguments.push_back(base::FromUtf8(given[i]));
  return common::JoinCommandLine(arguments);
}

[[noreturn]] void FailWithProfileError(const std::string& error) {
  std::fprintf(stderr, "simulated machine: %s\n", error.c_str());
  std::exit(1);
}

MachinePorts& ProcessHostPlatform() {
  static MachinePorts instance(ProcessMachine(), BuildCommandLine(ProcessMachine().profile()),
                               isatty(STDIN_FILENO) != 0);
  return instance;
}

}  // namespace

void SetArguments(int argc, const char* const* argv) {
  std::vector<std::string>& arguments = ProcessArguments();
  arguments.clear();
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
}

bool LoadHostMachine(const char* profileFile, const char* sandboxOverride, std::unique_ptr<SimulatedMachine>& machine,
                     std::string& error) {
  return SimulatedMachine::Load(profileFile, sandboxOverride, machine, error) &&
         simulator::machine::PrepareSandbox(machine->profile(), error);
}

SimulatedMachine& ProcessMachine() {
  // Made before the platform that borrows it, so it is destroyed after it.
  static const std::unique_ptr<SimulatedMachine> machine = [] {
    std::unique_ptr<SimulatedMachine> loaded;
    std::string error;
    if (!LoadHostMachine(std::getenv("ROMWRIGHT_MACHINE"), std::getenv("ROMWRIGHT_SANDBOX"), loaded, error)) {
      FailWithProfileError(error);
    }
    // Nothing in the program's process reads the driver's trace.
    loaded->driver().SetTracing(false);
    return loaded;
  }();
  return *machine;
}

}  // namespace host

void SetProcessArguments(int argc, const char* const* argv) { host::SetArguments(argc, argv); }

Platform& ProcessPlatform() { return host::ProcessHostPlatform().platform(); }

}  // namespace platform
