/*
 * Loads the machine through SimulatedMachine::Load, passing both paths as native C strings.
 */
#include "served_machine.h"

namespace simulator::relay {

bool LoadServedMachine(const std::filesystem::path& profile, const std::filesystem::path& sandbox,
                       std::unique_ptr<SimulatedMachine>& machine, std::string& error) {
  return SimulatedMachine::Load(profile.c_str(), sandbox.c_str(), machine, error);
}

}  // namespace simulator::relay
