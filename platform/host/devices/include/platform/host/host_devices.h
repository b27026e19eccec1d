// SetupAPI discovery and DeviceIoControl of the host backend: the simulated machine's
// firmware-service driver, answering as the Win32 calls would.
#pragma once

#include <memory>
#include <string>

#include "platform/devices.h"
#include "simulator/driver/simulated_driver.h"

namespace platform::host {

class HostDevices final : public Devices {
 public:
  // `driver` outlives this object and every set and device it hands out.
  explicit HostDevices(simulator::driver::SimulatedDriver& driver) : driver_(driver) {}

  Win32Error GetClassDevices(const base::Guid& interfaceClass, std::unique_ptr<DeviceInterfaceSet>& set) override;
  Win32Error OpenDevice(const std::u16string& devicePath, std::unique_ptr<Device>& device) override;

 private:
  simulator::driver::SimulatedDriver& driver_;
};

}  // namespace platform::host
