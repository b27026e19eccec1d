#include "machine_state.h"

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace e2e {
namespace {

nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream stream(file);
  if (!stream) return nullptr;
  return nlohmann::json::parse(stream, nullptr, false);
}

// Version numbers in the profile's layout may be numbers or texts ("0x11").
unsigned Number(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<unsigned>();
  if (value.is_string()) return static_cast<unsigned>(std::stoul(value.get<std::string>(), nullptr, 0));
  return 0;
}

}  // namespace

MachineState ReadMachineState(const std::filesystem::path& sandbox) {
  MachineState state;
  const std::filesystem::path firmware = sandbox / ".firmware";
  const nlohmann::json saved = ReadJson(firmware / "state.json");
  if (saved.is_object() && saved.contains("bios")) {
    const nlohmann::json& version = saved["bios"]["identity"]["version"];
    if (version.is_array() && version.size() >= 3) {
      char text[16];
      std::snprintf(text, sizeof text, "V%u.%02XL%02X", Number(version[0]), Number(version[1]), Number(version[2]));
      state.writtenBiosVersion = text;
    }
  }
  std::error_code ignored;
  state.updatePending = std::filesystem::exists(firmware / "pending.json", ignored);
  std::ifstream actions(firmware / "power_actions.jsonl");
  for (std::string line; std::getline(actions, line);) {
    const nlohmann::json action = nlohmann::json::parse(line, nullptr, false);
    if (action.is_object()) state.powerActions.push_back(action.value("action", std::string("?")));
  }
  return state;
}

}  // namespace e2e
