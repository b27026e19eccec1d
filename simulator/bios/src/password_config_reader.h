// The "bios" member's "passwords" (README.md).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "simulator/bios/bios_config.h"
#include "simulator/json_reader/json_reader.h"

namespace simulator::bios {

// Reads in place: members absent from the object keep their present values, and failures are
// reported through reader.
void ReadPasswords(JsonReader& reader, const nlohmann::json& object, const std::string& where,
                   PasswordConfig& passwords);

}  // namespace simulator::bios
