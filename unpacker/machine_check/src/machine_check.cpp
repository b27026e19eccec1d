#include "unpacker/machine_check/machine_check.h"

#include "unpacker/machine_check/check_devices.h"

namespace unpacker {
namespace {

bool ModelListIsEmpty(std::span<const std::u16string> modelPatterns) {
  return modelPatterns.empty() || modelPatterns.front().starts_with(u'#');
}

bool DeviceListIsEmpty(std::span<const std::u16string> devicePatterns) {
  return devicePatterns.empty() || devicePatterns.front() == kDeviceListCloser;
}

}  // namespace

bool CheckMachine(CModelCheck& modelCheck, platform::PresentDevices& devices,
                  std::span<const std::u16string> modelPatterns, std::span<const std::u16string> devicePatterns) {
  if (!ModelListIsEmpty(modelPatterns)) {
    const bool manufacturerPassed = CheckManufacturer(modelCheck);
    const bool modelPassed = CheckModel(modelCheck, modelPatterns);
    if (!manufacturerPassed || !modelPassed) return false;
  }
  if (!DeviceListIsEmpty(devicePatterns) && !CheckDevices(devices, devicePatterns)) return false;
  return true;
}

}  // namespace unpacker
