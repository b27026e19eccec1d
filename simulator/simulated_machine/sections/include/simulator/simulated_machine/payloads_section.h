// The profile's "payloads" member: files that stand for the program's own RT_RCDATA payloads
// (the settings file 3000, the firmware image 3003, the anti-theft tool 3004, the system-media
// files 3010 and 3011), so that a package's settings and image run without rebuilding the program.
// Each file is packed at load exactly as the build packs it (CRC-32/BZIP2, size, LZNT1).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace simulator {

struct PayloadsSection {
  std::map<uint16_t, std::vector<uint8_t>> records;  // packed payload records by resource id
};

// File names are taken relative to `profileFolder` (the current folder for the default machine).
// False with `error` naming the JSON path at fault: an id the program does not carry, a file that
// cannot be read or is too large for a payload.
bool ReadPayloadsSection(const nlohmann::json& machine, const std::filesystem::path& profileFolder,
                         PayloadsSection& section, std::string& error);

}  // namespace simulator
