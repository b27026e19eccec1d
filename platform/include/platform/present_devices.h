// The devices present on the machine, of every setup class (SetupDiGetClassDevsW with
// DIGCF_ALLCLASSES | DIGCF_PRESENT), and their device instance identifiers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32_codes.h"

namespace platform {

// The device information set, destroyed with the object.
class PresentDeviceSet {
 public:
  virtual ~PresentDeviceSet() = default;
  // SetupDiEnumDeviceInfo for member `index`: ERROR_NO_MORE_ITEMS past the last member.
  virtual Win32Error EnumDevice(uint32_t index) = 0;
  // SetupDiGetDeviceInstanceIdW of the member last enumerated into a buffer of `bufferChars`
  // code units, the terminating zero included: ERROR_INSUFFICIENT_BUFFER when it does not fit.
  virtual Win32Error DeviceInstanceId(uint32_t bufferChars, std::u16string& instanceId) = 0;
};

class PresentDevices {
 public:
  virtual ~PresentDevices() = default;
  virtual Win32Error GetPresentDevices(std::unique_ptr<PresentDeviceSet>& set) = 0;
};

}  // namespace platform
