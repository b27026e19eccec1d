// The present devices of the simulated machine: the instance identifiers of the machine's present
// devices section (the profile's "presentDevices" member, see this folder's README), in that order.
#pragma once

#include <memory>
#include <utility>

#include "platform/present_devices.h"
#include "simulator/simulated_machine/present_devices_section.h"

namespace platform::host {

class HostPresentDevices final : public PresentDevices {
 public:
  explicit HostPresentDevices(simulator::PresentDevicesSection section) : section_(std::move(section)) {}

  Win32Error GetPresentDevices(std::unique_ptr<PresentDeviceSet>& set) override;

 private:
  simulator::PresentDevicesSection section_;
};

}  // namespace platform::host
