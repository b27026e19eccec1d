#include "win32_present_devices.h"

#include "win32_api.h"

#include <setupapi.h>

#include <vector>

namespace platform::win32 {
namespace {

class Win32PresentDeviceSet final : public PresentDeviceSet {
 public:
  explicit Win32PresentDeviceSet(HDEVINFO info) : info_(info) { device_.cbSize = sizeof(device_); }
  ~Win32PresentDeviceSet() override { SetupDiDestroyDeviceInfoList(info_); }
  Win32PresentDeviceSet(const Win32PresentDeviceSet&) = delete;
  Win32PresentDeviceSet& operator=(const Win32PresentDeviceSet&) = delete;

  Win32Error EnumDevice(uint32_t index) override {
    return SetupDiEnumDeviceInfo(info_, index, &device_) ? kErrorSuccess : GetLastError();
  }

  Win32Error DeviceInstanceId(uint32_t bufferChars, std::u16string& instanceId) override {
    std::vector<wchar_t> buffer(bufferChars + 1, L'\0');
    if (!SetupDiGetDeviceInstanceIdW(info_, &device_, buffer.data(), bufferChars, nullptr)) return GetLastError();
    instanceId = FromWide(buffer.data());
    return kErrorSuccess;
  }

 private:
  HDEVINFO info_;
  SP_DEVINFO_DATA device_{};
};

}  // namespace

Win32Error Win32PresentDevices::GetPresentDevices(std::unique_ptr<PresentDeviceSet>& set) {
  const HDEVINFO info = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
  if (info == INVALID_HANDLE_VALUE) return GetLastError();
  set = std::make_unique<Win32PresentDeviceSet>(info);
  return kErrorSuccess;
}

}  // namespace platform::win32
