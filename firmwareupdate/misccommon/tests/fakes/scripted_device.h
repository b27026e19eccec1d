// A firmware-service driver scripted per I/O control code, behind fake SetupAPI discovery.
// Tests say which interface classes are present, what "DriverVersion" reads and how each
// control code answers; every control request is recorded for the test to inspect.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/devices.h"

namespace misccommon_fakes {

struct ControlCall {
  uint32_t code = 0;
  std::vector<uint8_t> input;
  size_t outputSize = 0;
};

// Answers one request: fills `output` (its size is the caller's capacity) and `returned`,
// returns 0 for TRUE or the last-error value.
using ControlHandler =
    std::function<platform::Win32Error(std::span<const uint8_t> input, std::span<uint8_t> output, uint32_t& returned)>;

struct DriverScript {
  std::vector<ControlCall> calls;
  std::map<uint32_t, ControlHandler> handlers;  // a code without a handler fails with ERROR_INVALID_FUNCTION
  bool closed = false;                          // the device object was destroyed

  size_t CountOf(uint32_t code) const;
};

// One interface class as SetupAPI would present it.
struct InterfaceScript {
  platform::Win32Error classDevsError = 0;
  platform::Win32Error enumError = 0;
  platform::Win32Error detailSizeError = platform::kErrorInsufficientBuffer;
  platform::Win32Error detailError = 0;
  platform::Win32Error regKeyError = 0;
  platform::Win32Error regValueError = 0;
  std::u16string driverVersion = u"1.0.8.0";
  std::u16string devicePath = u"\\\\?\\ROOT#SYSTEM#0000#{fake}";
};

class ScriptedDevices : public platform::Devices {
 public:
  // Classes not in the map are absent (SetupDiEnumDeviceInterfaces fails with ERROR_NO_MORE_ITEMS).
  std::map<base::Guid, InterfaceScript> interfaces;
  platform::Win32Error openError = 0;
  std::shared_ptr<DriverScript> driver = std::make_shared<DriverScript>();
  std::vector<std::u16string> openedPaths;

  platform::Win32Error GetClassDevices(const base::Guid& interfaceClass,
                                       std::unique_ptr<platform::DeviceInterfaceSet>& set) override;
  platform::Win32Error OpenDevice(const std::u16string& devicePath, std::unique_ptr<platform::Device>& device) override;
};

// Handlers for common answers.
ControlHandler Reply(std::vector<uint8_t> bytes, platform::Win32Error error = 0);
ControlHandler Fail(platform::Win32Error error);

}  // namespace misccommon_fakes
