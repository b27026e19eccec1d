// The present devices of every setup class through SetupAPI, with their instance identifiers.
#pragma once

#include "platform/present_devices.h"

namespace platform::win32 {

class Win32PresentDevices final : public PresentDevices {
 public:
  Win32Error GetPresentDevices(std::unique_ptr<PresentDeviceSet>& set) override;
};

}  // namespace platform::win32
