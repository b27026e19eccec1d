#include "platform/host/host_present_devices.h"

#include "base/text.h"
#include "simulator/json_reader/json_reader.h"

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

bool HostPresentDevices::FromProfile(const nlohmann::json& machine, std::unique_ptr<HostPresentDevices>& devices,
                                     std::string& error) {
  std::unique_ptr<HostPresentDevices> made(new HostPresentDevices());
  if (machine.is_object() && machine.contains("presentDevices")) {
    const nlohmann::json& ids = machine.at("presentDevices");
    if (!ids.is_array()) {
      error = "/presentDevices: expected an array of device instance identifiers";
      return false;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
      if (!ids[i].is_string()) {
        error = "/presentDevices/" + std::to_string(i) + ": expected a string";
        return false;
      }
      made->instanceIds_.push_back(base::FromUtf8(ids[i].get<std::string>()));
    }
  }
  if (machine.is_object() && machine.contains("presentDevicesError") &&
      !simulator::JsonReader(error).ResultCode(machine.at("presentDevicesError"), "/presentDevicesError",
                                               made->listError_)) {
    return false;
  }
  devices = std::move(made);
  return true;
}

Win32Error HostPresentDevices::GetPresentDevices(std::unique_ptr<PresentDeviceSet>& set) {
  if (listError_ != kErrorSuccess) return listError_;
  set = std::make_unique<HostPresentDeviceSet>(instanceIds_);
  return kErrorSuccess;
}

}  // namespace platform::host
