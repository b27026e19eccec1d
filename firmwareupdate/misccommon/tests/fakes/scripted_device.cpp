#include "scripted_device.h"

#include <algorithm>

namespace misccommon_fakes {
namespace {

constexpr platform::Win32Error kErrorNoMoreItems = 259;

class ScriptedSet : public platform::DeviceInterfaceSet {
 public:
  explicit ScriptedSet(const InterfaceScript* script) : script_(script) {}

  platform::Win32Error EnumInterface(uint32_t index) override {
    if (!script_ || index > 0) return kErrorNoMoreItems;
    return script_->enumError;
  }
  platform::Win32Error QueryInterfaceDetailSize(uint32_t& requiredBytes) override {
    requiredBytes = static_cast<uint32_t>(6 + 2 * script_->devicePath.size());
    return script_->detailSizeError;
  }
  platform::Win32Error InterfaceDetail(uint32_t, std::u16string& devicePath) override {
    if (script_->detailError) return script_->detailError;
    devicePath = script_->devicePath;
    return 0;
  }
  platform::Win32Error ReadDriverKeyString(const std::u16string& valueName, uint32_t byteCount, std::u16string& value,
                                           bool& openFailed) override {
    openFailed = script_->regKeyError != 0;
    if (openFailed) return script_->regKeyError;
    if (script_->regValueError) return script_->regValueError;
    if (valueName != u"DriverVersion") return platform::kErrorFileNotFound;
    value = script_->driverVersion.substr(0, byteCount / 2);
    return 0;
  }

 private:
  const InterfaceScript* script_;
};

class ScriptedDevice : public platform::Device {
 public:
  explicit ScriptedDevice(std::shared_ptr<DriverScript> script) : script_(std::move(script)) {}
  ~ScriptedDevice() override { script_->closed = true; }

  platform::Win32Error Control(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output,
                               uint32_t& returned) override {
    script_->calls.push_back({code, {input.begin(), input.end()}, output.size()});
    returned = 0;
    const auto handler = script_->handlers.find(code);
    if (handler == script_->handlers.end()) return platform::kErrorInvalidFunction;
    return handler->second(input, output, returned);
  }

 private:
  std::shared_ptr<DriverScript> script_;
};

}  // namespace

size_t DriverScript::CountOf(uint32_t code) const {
  return static_cast<size_t>(std::ranges::count(calls, code, &ControlCall::code));
}

platform::Win32Error ScriptedDevices::GetClassDevices(const base::Guid& interfaceClass,
                                                      std::unique_ptr<platform::DeviceInterfaceSet>& set) {
  const auto found = interfaces.find(interfaceClass);
  if (found != interfaces.end() && found->second.classDevsError) return found->second.classDevsError;
  set = std::make_unique<ScriptedSet>(found == interfaces.end() ? nullptr : &found->second);
  return 0;
}

platform::Win32Error ScriptedDevices::OpenDevice(const std::u16string& devicePath,
                                                 std::unique_ptr<platform::Device>& device) {
  openedPaths.push_back(devicePath);
  if (openError) return openError;
  driver->closed = false;
  device = std::make_unique<ScriptedDevice>(driver);
  return 0;
}

ControlHandler Reply(std::vector<uint8_t> bytes, platform::Win32Error error) {
  return [bytes = std::move(bytes), error](std::span<const uint8_t>, std::span<uint8_t> output, uint32_t& returned) {
    const size_t count = std::min(bytes.size(), output.size());
    std::copy_n(bytes.begin(), count, output.begin());
    returned = static_cast<uint32_t>(count);
    return error;
  };
}

ControlHandler Fail(platform::Win32Error error) {
  return [error](std::span<const uint8_t>, std::span<uint8_t>, uint32_t& returned) {
    returned = 0;
    return error;
  };
}

}  // namespace misccommon_fakes
