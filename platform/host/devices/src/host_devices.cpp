#include "platform/host/host_devices.h"

#include <algorithm>

#include "base/text.h"

namespace platform::host {
namespace {

using simulator::driver::DiscoveryStep;
using simulator::driver::SimulatedDriver;

constexpr char16_t kDriverVersionName[] = u"DriverVersion";

// Bytes of SP_DEVICE_INTERFACE_DETAIL_DATA_W that SetupAPI asks for: the cbSize field, then the
// path with its terminator.
uint32_t DetailDataBytes(const std::u16string& path) { return static_cast<uint32_t>(4 + 2 * (path.size() + 1)); }

class HostDeviceInterfaceSet final : public DeviceInterfaceSet {
 public:
  HostDeviceInterfaceSet(SimulatedDriver& driver, const base::Guid& interfaceClass)
      : driver_(driver), class_(interfaceClass) {}

  Win32Error EnumInterface(uint32_t index) override {
    if (const Win32Error fault = driver_.DiscoveryFaultFor(DiscoveryStep::EnumInterface, class_)) return fault;
    if (index != 0 || !driver_.description().HasClass(class_)) return kErrorNoMoreItems;
    enumerated_ = true;
    return kErrorSuccess;
  }

  Win32Error QueryInterfaceDetailSize(uint32_t& requiredBytes) override {
    requiredBytes = 0;
    if (const Win32Error fault = driver_.DiscoveryFaultFor(DiscoveryStep::InterfaceDetail, class_)) return fault;
    if (!enumerated_) return kErrorInvalidParameter;
    requiredBytes = DetailDataBytes(Path());
    return kErrorInsufficientBuffer;
  }

  Win32Error InterfaceDetail(uint32_t bufferBytes, std::u16string& devicePath) override {
    devicePath.clear();
    if (const Win32Error fault = driver_.DiscoveryFaultFor(DiscoveryStep::InterfaceDetail, class_)) return fault;
    if (!enumerated_) return kErrorInvalidParameter;
    if (bufferBytes < DetailDataBytes(Path())) return kErrorInsufficientBuffer;
    devicePath = Path();
    return kErrorSuccess;
  }

  Win32Error ReadDriverKeyString(const std::u16string& valueName, uint32_t byteCount, std::u16string& value,
                                 bool& openFailed) override {
    value.clear();
    openFailed = true;
    if (const Win32Error fault = driver_.DiscoveryFaultFor(DiscoveryStep::OpenDevRegKey, class_)) return fault;
    if (!enumerated_) return kErrorInvalidParameter;
    openFailed = false;
    if (const Win32Error fault = driver_.DiscoveryFaultFor(DiscoveryStep::QueryValue, class_)) return fault;
    const auto& version = driver_.description().driverVersion;
    if (!version || !base::EqualsIgnoreCase(valueName, kDriverVersionName)) return kErrorFileNotFound;
    // REG_SZ data holds the terminator; a buffer too small for it gets what fits.
    const size_t dataBytes = 2 * (version->size() + 1);
    if (byteCount < dataBytes) {
      value = version->substr(0, byteCount / 2);
      return kErrorMoreData;
    }
    value = *version;
    return kErrorSuccess;
  }

 private:
  std::u16string Path() const { return driver_.description().InterfacePath(class_); }

  SimulatedDriver& driver_;
  base::Guid class_;
  bool enumerated_ = false;
};

class HostDevice final : public Device {
 public:
  explicit HostDevice(SimulatedDriver& driver) : driver_(driver), handle_(driver.OpenHandle()) {}

  Win32Error Control(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output,
                     uint32_t& returned) override {
    const simulator::driver::ControlResult result =
        driver_.Control(code, input, static_cast<uint32_t>(output.size()), handle_);
    // As on Windows, a failed call hands back nothing, except the bytes that did fit with
    // ERROR_MORE_DATA (a driver's STATUS_BUFFER_OVERFLOW).
    const bool delivers = result.error == kErrorSuccess || result.error == platform::kErrorMoreData;
    const size_t copied = delivers ? std::min(result.output.size(), output.size()) : 0;
    std::copy_n(result.output.begin(), copied, output.begin());
    returned = static_cast<uint32_t>(copied);
    return result.error;
  }

 private:
  SimulatedDriver& driver_;
  uint32_t handle_;
};

}  // namespace

Win32Error HostDevices::GetClassDevices(const base::Guid& interfaceClass, std::unique_ptr<DeviceInterfaceSet>& set) {
  set.reset();
  if (const Win32Error fault = driver_.DiscoveryFaultFor(DiscoveryStep::GetClassDevices, interfaceClass)) {
    return fault;
  }
  // Windows hands out a set even when no device of the class is present; enumerating it fails.
  set = std::make_unique<HostDeviceInterfaceSet>(driver_, interfaceClass);
  return kErrorSuccess;
}

Win32Error HostDevices::OpenDevice(const std::u16string& devicePath, std::unique_ptr<Device>& device) {
  device.reset();
  const auto& description = driver_.description();
  for (const base::Guid& interfaceClass : {simulator::driver::kCapsuleDriverClass, simulator::driver::kSessionDriverClass}) {
    if (!description.HasClass(interfaceClass) ||
        !base::EqualsIgnoreCase(devicePath, description.InterfacePath(interfaceClass))) {
      continue;
    }
    if (const Win32Error fault = driver_.DiscoveryFaultFor(DiscoveryStep::CreateFile, interfaceClass)) return fault;
    device = std::make_unique<HostDevice>(driver_);
    return kErrorSuccess;
  }
  return kErrorFileNotFound;
}

}  // namespace platform::host
