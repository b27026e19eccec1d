// UEFI variable reads on the simulated machine. The entry points resolve as the profile's
// "firmwareFunctions" say. A read needs SeSystemEnvironmentPrivilege enabled in the token
// (ERROR_PRIVILEGE_NOT_HELD otherwise, checked first as Windows does); a machine whose "bootMode"
// is "Legacy" then answers ERROR_INVALID_FUNCTION, a UEFI one ERROR_ENVVAR_NOT_FOUND (no variable
// store is simulated here).
#pragma once

#include "platform/firmware_environment.h"
#include "platform/host/host_security.h"
#include "simulator/machine/machine_profile.h"

namespace platform::host {

class HostFirmwareEnvironment final : public FirmwareEnvironment {
 public:
  HostFirmwareEnvironment(const simulator::machine::WindowsFacts& facts, const TokenPrivileges& token)
      : facts_(facts), token_(token) {}

  bool HasGetVariable() override { return facts_.hasGetFirmwareVariable; }
  bool HasGetVariableEx() override { return facts_.hasGetFirmwareVariableEx; }
  uint32_t GetVariable(const std::u16string& name, const std::u16string& guid, std::span<uint8_t> buffer,
                       uint32_t* attributes, Win32Error& error) override;

 private:
  simulator::machine::WindowsFacts facts_;
  const TokenPrivileges& token_;
};

}  // namespace platform::host
