// Reads the known sections of a (merged) profile document into the profile's fields.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "simulator/machine/machine_profile.h"

namespace simulator::machine {

bool ReadProfileSections(const nlohmann::json& document, MachineProfile& profile, std::string& error);

}  // namespace simulator::machine
