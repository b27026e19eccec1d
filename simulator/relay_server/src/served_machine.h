// The machine the relay server serves: the profile merged over the default machine exactly as the
// host programs load it, so that one profile describes the same driver and BIOS in both tiers.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "simulator/simulated_machine/simulated_machine.h"

namespace simulator::relay {

// `sandbox` keeps the BIOS's firmware state; empty takes the profile's own sandbox.
bool LoadServedMachine(const std::filesystem::path& profile, const std::filesystem::path& sandbox,
                       std::unique_ptr<SimulatedMachine>& machine, std::string& error);

}  // namespace simulator::relay
