// An in-memory device list: instance identifiers in enumeration order, a device whose identifier
// cannot be read, and a device list that cannot be made. It counts the sets handed out and still
// alive, so a test can see that every set was released.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/present_devices.h"

namespace machine_check_fakes {

class FakePresentDevices final : public platform::PresentDevices {
 public:
  struct Device {
    std::u16string instanceId;
    platform::Win32Error readError = platform::kErrorSuccess;  // what DeviceInstanceId fails with
  };

  platform::Win32Error GetPresentDevices(std::unique_ptr<platform::PresentDeviceSet>& set) override {
    ++setsMade;
    if (listError != platform::kErrorSuccess) return listError;
    set = std::make_unique<Set>(*this);
    return platform::kErrorSuccess;
  }

  std::vector<Device> devices;
  platform::Win32Error listError = platform::kErrorSuccess;
  int setsMade = 0;
  int setsAlive = 0;

 private:
  class Set final : public platform::PresentDeviceSet {
   public:
    explicit Set(FakePresentDevices& owner) : owner_(owner) { ++owner_.setsAlive; }
    ~Set() override { --owner_.setsAlive; }
    Set(const Set&) = delete;
    Set& operator=(const Set&) = delete;

    platform::Win32Error EnumDevice(uint32_t index) override {
      if (index >= owner_.devices.size()) return platform::kErrorNoMoreItems;
      current_ = index;
      return platform::kErrorSuccess;
    }
    platform::Win32Error DeviceInstanceId(uint32_t bufferChars, std::u16string& instanceId) override {
      const Device& device = owner_.devices[current_];
      if (device.readError != platform::kErrorSuccess) return device.readError;
      if (device.instanceId.size() >= bufferChars) return platform::kErrorInsufficientBuffer;
      instanceId = device.instanceId;
      return platform::kErrorSuccess;
    }

   private:
    FakePresentDevices& owner_;
    uint32_t current_ = 0;
  };
};

}  // namespace machine_check_fakes
