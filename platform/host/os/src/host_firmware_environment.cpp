#include "platform/host/host_firmware_environment.h"

namespace platform::host {

uint32_t HostFirmwareEnvironment::GetVariable(const std::u16string&, const std::u16string&, std::span<uint8_t>,
                                              uint32_t* attributes, Win32Error& error) {
  const bool resolved = attributes != nullptr ? facts_.hasGetFirmwareVariableEx : facts_.hasGetFirmwareVariable;
  if (!resolved) {
    error = kErrorProcNotFound;
  } else if (!token_.IsEnabled(u"SeSystemEnvironmentPrivilege")) {
    error = kErrorPrivilegeNotHeld;
  } else if (facts_.bootMode == simulator::machine::BootMode::Legacy) {
    error = kErrorInvalidFunction;
  } else {
    error = kErrorEnvvarNotFound;
  }
  return 0;
}

}  // namespace platform::host
