// What a run left on the simulated machine besides its log: the firmware the BIOS carries (after
// any restart the run caused), the update request still pending, and the power actions asked for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct MachineState {
  // "V1.00L11": major, minor and level of the BIOS the machine carries; empty when no update was
  // ever written (the profile's firmware).
  std::string writtenBiosVersion;
  bool updatePending = false;
  std::vector<std::string> powerActions;  // "reboot" or "shutdown", in order
};

MachineState ReadMachineState(const std::filesystem::path& sandbox);

}  // namespace e2e
