// UEFI variables through Windows: GetFirmwareEnvironmentVariableW and ...ExW, each looked up by
// name in kernel32.dll, so either may be missing. The caller needs SeSystemEnvironmentPrivilege.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/win32_codes.h"

namespace platform {

class FirmwareEnvironment {
 public:
  virtual ~FirmwareEnvironment() = default;

  // Whether GetFirmwareEnvironmentVariableW / ...ExW could be resolved.
  virtual bool HasGetVariable() = 0;
  virtual bool HasGetVariableEx() = 0;

  // The Ex form when `attributes` is given (it must be resolved), the plain form otherwise.
  // `guid` is the braced namespace text. Returns the number of bytes read; 0 on failure, with
  // GetLastError in `error` (ERROR_INVALID_FUNCTION on a machine not booted through UEFI).
  virtual uint32_t GetVariable(const std::u16string& name, const std::u16string& guid, std::span<uint8_t> buffer,
                               uint32_t* attributes, Win32Error& error) = 0;
};

}  // namespace platform
