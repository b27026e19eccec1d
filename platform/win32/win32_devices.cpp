#include "win32_devices.h"

#include "win32_api.h"

#include <setupapi.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "base/byte_reader.h"

namespace platform::win32 {
namespace {

GUID ToGuid(const base::Guid& bytes) {
  base::ByteReader reader(bytes);
  GUID guid{};
  guid.Data1 = reader.U32();
  guid.Data2 = reader.U16();
  guid.Data3 = reader.U16();
  const std::span<const uint8_t> tail = reader.Bytes(sizeof(guid.Data4));
  std::copy(tail.begin(), tail.end(), guid.Data4);
  return guid;
}

class Win32Device final : public Device {
 public:
  explicit Win32Device(HANDLE handle) : handle_(handle) {}
  ~Win32Device() override { CloseHandle(handle_); }
  Win32Device(const Win32Device&) = delete;
  Win32Device& operator=(const Win32Device&) = delete;

  Win32Error Control(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output,
                     uint32_t& returned) override {
    returned = 0;
    if (input.size() > std::numeric_limits<DWORD>::max() || output.size() > std::numeric_limits<DWORD>::max()) {
      return kErrorInvalidParameter;
    }
    // The driver only reads its input; DeviceIoControl's parameter is not const.
    void* in = input.empty() ? nullptr : const_cast<uint8_t*>(input.data());
    void* out = output.empty() ? nullptr : output.data();
    DWORD bytes = 0;
    const BOOL ok = DeviceIoControl(handle_, code, in, static_cast<DWORD>(input.size()), out,
                                    static_cast<DWORD>(output.size()), &bytes, nullptr);
    const Win32Error error = ok ? kErrorSuccess : GetLastError();
    returned = bytes;
    return error;
  }

 private:
  HANDLE handle_;
};

// One interface class's device information set; the interface found by EnumInterface and the
// device-information record that the detail query fills stay with it for the driver key.
class Win32DeviceInterfaceSet final : public DeviceInterfaceSet {
 public:
  Win32DeviceInterfaceSet(HDEVINFO info, const GUID& interfaceClass) : info_(info), class_(interfaceClass) {
    interface_.cbSize = sizeof(interface_);
    device_.cbSize = sizeof(device_);
  }
  ~Win32DeviceInterfaceSet() override { SetupDiDestroyDeviceInfoList(info_); }
  Win32DeviceInterfaceSet(const Win32DeviceInterfaceSet&) = delete;
  Win32DeviceInterfaceSet& operator=(const Win32DeviceInterfaceSet&) = delete;

  Win32Error EnumInterface(uint32_t index) override {
    return SetupDiEnumDeviceInterfaces(info_, nullptr, &class_, index, &interface_) ? kErrorSuccess : GetLastError();
  }

  Win32Error QueryInterfaceDetailSize(uint32_t& requiredBytes) override {
    DWORD required = 0;
    const BOOL ok = SetupDiGetDeviceInterfaceDetailW(info_, &interface_, nullptr, 0, &required, nullptr);
    const Win32Error error = ok ? kErrorSuccess : GetLastError();
    requiredBytes = required;
    return error;
  }

  Win32Error InterfaceDetail(uint32_t bufferBytes, std::u16string& devicePath) override {
    using Detail = SP_DEVICE_INTERFACE_DETAIL_DATA_W;
    // Whole Detail-sized elements keep the structure aligned; the call is told `bufferBytes`.
    std::vector<Detail> buffer(bufferBytes / sizeof(Detail) + 1);
    Detail* detail = buffer.data();
    detail->cbSize = sizeof(Detail);
    if (!SetupDiGetDeviceInterfaceDetailW(info_, &interface_, detail, bufferBytes, nullptr, &device_)) {
      return GetLastError();
    }
    const size_t pathOffset = offsetof(Detail, DevicePath);
    const size_t maxChars = bufferBytes > pathOffset ? (bufferBytes - pathOffset) / sizeof(wchar_t) : 0;
    const wchar_t* path = detail->DevicePath;
    devicePath = FromWide(path, std::find(path, path + maxChars, L'\0') - path);
    return kErrorSuccess;
  }

  Win32Error ReadDriverKeyString(const std::u16string& valueName, uint32_t byteCount, std::u16string& value,
                                 bool& openFailed) override {
    openFailed = false;
    const HKEY key = SetupDiOpenDevRegKey(info_, &device_, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) {
      openFailed = true;
      return GetLastError();
    }
    std::vector<wchar_t> text(byteCount / sizeof(wchar_t) + 1, L'\0');  // room for a terminator
    DWORD type = 0;
    DWORD size = byteCount;
    const LSTATUS status =
        RegQueryValueExW(key, Wide(valueName), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return static_cast<Win32Error>(status);
    const size_t chars = std::min<size_t>(size / sizeof(wchar_t), text.size());
    value = FromWide(text.data(), std::find(text.data(), text.data() + chars, L'\0') - text.data());
    return kErrorSuccess;
  }

 private:
  HDEVINFO info_;
  GUID class_;
  SP_DEVICE_INTERFACE_DATA interface_{};
  SP_DEVINFO_DATA device_{};
};

}  // namespace

Win32Error Win32Devices::GetClassDevices(const base::Guid& interfaceClass, std::unique_ptr<DeviceInterfaceSet>& set) {
  const GUID guid = ToGuid(interfaceClass);
  const HDEVINFO info = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (info == INVALID_HANDLE_VALUE) return GetLastError();
  set = std::make_unique<Win32DeviceInterfaceSet>(info, guid);
  return kErrorSuccess;
}

Win32Error Win32Devices::OpenDevice(const std::u16string& devicePath, std::unique_ptr<Device>& device) {
  const HANDLE handle = CreateFileW(Wide(devicePath), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  device = std::make_unique<Win32Device>(handle);
  return kErrorSuccess;
}

}  // namespace platform::win32
