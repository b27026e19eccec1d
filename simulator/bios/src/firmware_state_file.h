// The machine's firmware state as an update left it, kept in the sandbox so that the next
// simulated machine of the same sandbox starts with it: <sandbox>/.firmware/state.json holds
//   "bios":       the firmware parts in the profile's "bios" layout, laid over the profile's member;
//   "miscTable":  { "headerHex": 128 bytes, "entries": { "20": hex, ... } } the driver serves;
//   "lastUpdate": what the last update was asked with (for people reading the file).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bios_state.h"

namespace simulator::bios {

struct FirmwareState {
  nlohmann::json bios;  // an object; empty when no update happened yet
  std::optional<InstalledMiscTable> miscTable;
};

// A missing file is no error and gives an empty state. Errors name the file and the member.
bool LoadFirmwareState(const std::filesystem::path& file, FirmwareState& state, std::string& error);

// Writes the file anew (through a temporary file and a rename).
bool SaveFirmwareState(const std::filesystem::path& file, const BiosConfig& config,
                       const std::optional<InstalledMiscTable>& miscTable, const PendingUpdate& lastUpdate,
                       std::string& error);

}  // namespace simulator::bios
