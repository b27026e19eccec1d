/*
 * Tells UEFI from legacy boot by attempting a firmware-variable read and judging only the error
 * that read returns.
 */
#include "romwright/core/boot_mode.h"

#include <cstdint>

#include "romwright/core/scoped_privilege.h"

namespace romwright {
namespace {

constexpr char16_t kUefi[] = u"UEFI";
constexpr char16_t kLegacy[] = u"Legacy";

// No variable has the empty name; only the error of reading it matters.
platform::Win32Error ReadNamelessVariable(platform::FirmwareEnvironment& firmware, platform::Security& security) {
  // The privilege's previous state comes back when this object leaves scope at the end of the
  // function; whether enabling succeeded is not checked.
  CScopedPrivilege privilege(security);
  privilege.EnablePrivilege(u"SeSystemEnvironmentPrivilege");
  uint8_t buffer[1] = {};
  uint32_t attributes = 0;
  platform::Win32Error error = platform::kErrorSuccess;
  const uint32_t read = firmware.GetVariable(u"", u"{00000000-0000-0000-0000-000000000000}", buffer,
                                             firmware.HasGetVariableEx() ? &attributes : nullptr, error);
  // A nonzero byte count counts as success; only a zero count passes the call's error on.
  return read == 0 ? error : platform::kErrorSuccess;
}

}  // namespace

const char16_t* ProbeBootMode(platform::FirmwareEnvironment& firmware, platform::Security& security) {
  // No variable function, or kErrorInvalidFunction from the read, means legacy; any other error,
  // and success, mean UEFI.
  if (!firmware.HasGetVariable()) return kLegacy;
  return ReadNamelessVariable(firmware, security) == platform::kErrorInvalidFunction ? kLegacy : kUefi;
}

}  // namespace romwright
