// The profile's "presentDevices" and "presentDevicesError" members: the device instance identifiers
// that a listing of the present devices finds, in order, or the error the listing fails with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace simulator {

struct PresentDevicesSection {
  std::vector<std::u16string> instanceIds;
  uint32_t listError = 0;  // a Win32 error; 0 lists the devices
};

// A machine without the members has no devices. False with `error` naming the JSON path at fault.
bool ReadPresentDevicesSection(const nlohmann::json& machine, PresentDevicesSection& section, std::string& error);

}  // namespace simulator
