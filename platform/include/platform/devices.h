// The firmware-service driver as Windows presents it: a present device found through its device
// interface class (SetupAPI), the "DriverVersion" value of its software key, and DeviceIoControl on
// the opened device path. Each step can fail on its own, as the Win32 calls do, so that the
// driver channel can report exactly which one failed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/guid.h"
#include "platform/win32_codes.h"

namespace platform {

// An opened device (CreateFileW on the interface path).
class Device {
 public:
  virtual ~Device() = default;
  // DeviceIoControl. Returns 0 when the call returned TRUE, else the last-error value; `returned`
  // is lpBytesReturned in both cases (a failing call may still have returned bytes, e.g. with
  // ERROR_MORE_DATA). An empty span stands for a null pointer with length 0.
  virtual Win32Error Control(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output,
                             uint32_t& returned) = 0;
};

// The device information set of one interface class (SetupDiGetClassDevsW with
// DIGCF_PRESENT | DIGCF_DEVICEINTERFACE), destroyed with the object.
class DeviceInterfaceSet {
 public:
  virtual ~DeviceInterfaceSet() = default;
  // SetupDiEnumDeviceInterfaces for member `index` of the class.
  virtual Win32Error EnumInterface(uint32_t index) = 0;
  // SetupDiGetDeviceInterfaceDetailW without a buffer: Windows fails it with
  // ERROR_INSUFFICIENT_BUFFER and the required size (bytes of SP_DEVICE_INTERFACE_DETAIL_DATA_W).
  virtual Win32Error QueryInterfaceDetailSize(uint32_t& requiredBytes) = 0;
  // The second call, with a buffer of `bufferBytes` and a device-information record: the device path.
  virtual Win32Error InterfaceDetail(uint32_t bufferBytes, std::u16string& devicePath) = 0;
  // SetupDiOpenDevRegKey(DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ), then RegQueryValueExW of a string
  // value with a buffer of `byteCount` bytes, then RegCloseKey. `openFailed` tells which step failed.
  virtual Win32Error ReadDriverKeyString(const std::u16string& valueName, uint32_t byteCount, std::u16string& value,
                                         bool& openFailed) = 0;
};

class Devices {
 public:
  virtual ~Devices() = default;
  virtual Win32Error GetClassDevices(const base::Guid& interfaceClass, std::unique_ptr<DeviceInterfaceSet>& set) = 0;
  // CreateFileW(path, GENERIC_READ | GENERIC_WRITE, no sharing, OPEN_EXISTING).
  virtual Win32Error OpenDevice(const std::u16string& devicePath, std::unique_ptr<Device>& device) = 0;
};

}  // namespace platform
