// The present devices of the simulated machine: the instance identifiers listed by the machine
// profile's "presentDevices" member, in that order (see this folder's README).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/present_devices.h"

namespace platform::host {

class HostPresentDevices final : public PresentDevices {
 public:
  // Reads "presentDevices" and "presentDevicesError" of the machine document; a machine without
  // them has no devices. False with `error` naming the member at fault.
  static bool FromProfile(const nlohmann::json& machine, std::unique_ptr<HostPresentDevices>& devices,
                          std::string& error);

  Win32Error GetPresentDevices(std::unique_ptr<PresentDeviceSet>& set) override;

 private:
  HostPresentDevices() = default;

  std::vector<std::u16string> instanceIds_;
  Win32Error listError_ = kErrorSuccess;
};

}  // namespace platform::host
