#include "unpacker/machine_check/check_devices.h"

#include <algorithm>
#include <memory>

#include "unpacker/machine_check/match_pattern.h"

namespace unpacker {
namespace {

bool MatchesAnyPattern(const std::u16string& instanceId, std::span<const std::u16string> devicePatterns) {
  const size_t lines = std::min(devicePatterns.size(), kMaxPatternLines);
  for (size_t i = 0; i < lines && devicePatterns[i] != kDeviceListCloser; ++i) {
    if (MatchPattern(instanceId, devicePatterns[i])) return true;
  }
  return false;
}

}  // namespace

bool CheckDevices(platform::PresentDevices& devices, std::span<const std::u16string> devicePatterns) {
  if (devicePatterns.empty() || devicePatterns.front() == kDeviceListCloser) return true;
  std::unique_ptr<platform::PresentDeviceSet> set;
  if (devices.GetPresentDevices(set) != platform::kErrorSuccess || !set) return false;
  for (uint32_t index = 0; set->EnumDevice(index) == platform::kErrorSuccess; ++index) {
    std::u16string instanceId;
    if (set->DeviceInstanceId(kInstanceIdBufferChars, instanceId) != platform::kErrorSuccess) continue;
    if (MatchesAnyPattern(instanceId, devicePatterns)) return true;
  }
  return false;
}

}  // namespace unpacker
