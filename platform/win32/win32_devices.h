// The firmware-service driver through SetupAPI (interface discovery, the driver's software key)
// and a device handle for DeviceIoControl. Each operation is the one Win32 call it names and
// reports that call's last-error value.
#pragma once

#include "platform/devices.h"

namespace platform::win32 {

class Win32Devices final : public Devices {
 public:
  Win32Error GetClassDevices(const base::Guid& interfaceClass, std::unique_ptr<DeviceInterfaceSet>& set) override;
  Win32Error OpenDevice(const std::u16string& devicePath, std::unique_ptr<Device>& device) override;
};

}  // namespace platform::win32
