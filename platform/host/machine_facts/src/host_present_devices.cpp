#include "platform/host/host_present_devices.h"

#include <string>
#include <vector>

namespace platform::host {
namespace {

// The set holds its own copy: the machine's list does not change while a set is in use.
class HostPresentDeviceSet final : public PresentDeviceSet {
 public:
  explicit HostPresentDeviceSet(std::vector<std::u16string> instanceIds) : instanceIds_(std::move(instanceIds)) {}

  Win32Error EnumDevice(uint32_t index) override {
    if (index >= instanceIds_.size()) return kErrorNoMoreItems;
    current_ = index;
    enumerated_ = true;
    return kErrorSuccess;
  }

  Win32Error DeviceInstanceId(uint32_t bufferChars, std::u16string& instanceId) override {
    if (!enumerated_) return kErrorInvalidParameter;
    const std::u16string& id = instanceIds_[current_];
    if (id.size() >= bufferChars) return kErrorInsufficientBuffer;
    instanceId = id;
    return kErrorSuccess;
  }

 private:
  std::vector<std::u16string> instanceIds_;
  uint32_t current_ = 0;
  bool enumerated_ = false;
};

}  // namespace

Win32Error HostPresentDevices::GetPresentDevices(std::unique_ptr<PresentDeviceSet>& set) {
  const auto listError = static_cast<Win32Error>(section_.listError);
  if (listError != kErrorSuccess) return listError;
  set = std::make_unique<HostPresentDeviceSet>(section_.instanceIds);
  return kErrorSuccess;
}

}  // namespace platform::host
