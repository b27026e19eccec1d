// Everything the profile's "driver" member says (layout in README.md).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "misc_table.h"
#include "simulator/driver/simulated_driver.h"

namespace simulator::driver {

struct RegistrySeed {
  std::u16string path;
  std::u16string name;
  RegistryValue value;
};

struct DriverConfig {
  DriverDescription description;
  MiscTable miscTable;
  std::vector<RegistrySeed> registry;
  std::vector<ControlFault> controlFaults;
  std::vector<MiscFault> miscFaults;
  std::vector<DiscoveryFault> discoveryFaults;
};

// `machine` is the whole profile document; a missing "driver" member gives the defaults.
// Errors name the member at fault ("/driver/kind: ...").
bool ParseDriverConfig(const nlohmann::json& machine, DriverConfig& config, std::string& error);

}  // namespace simulator::driver
