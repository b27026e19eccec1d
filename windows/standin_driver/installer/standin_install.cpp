// Installs the stand-in firmware-service driver as a root-enumerated device, the way a device
// installer does it (devcon style):
//
//   standin_install.exe --inf <full INF path> [--interface {GUID}]... [--driver-version <text>]
//
// The device registers the given interface classes (none without --interface); "DriverVersion"
// in its driver key is set to the text, or removed without --driver-version. Ends with 0 when the
// device is installed and started, else prints the failing step and ends with 1.
#include <windows.h>

#include <newdev.h>
#include <setupapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "standin/relay_link.h"

namespace {

constexpr wchar_t kHardwareId[] = L"Root\\RomwrightStandin";
constexpr wchar_t kDriverVersionValue[] = L"DriverVersion";
// MAX_CLASS_NAME_LEN and MAX_DEVICE_ID_LEN of the Windows SDK, which MinGW's headers lack.
constexpr DWORD kClassNameChars = 32;
constexpr DWORD kDeviceIdChars = 200;

struct Options {
  std::wstring inf;
  std::vector<std::wstring> interfaces;
  bool hasDriverVersion = false;
  std::wstring driverVersion;
};

int Fail(const char* step, DWORD error = GetLastError()) {
  std::fprintf(stderr, "standin_install: %s failed (error %lu)\n", step, static_cast<unsigned long>(error));
  return 1;
}

bool ParseOptions(int argc, wchar_t** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring option = argv[i];
    if (i + 1 >= argc) return false;
    const std::wstring value = argv[++i];
    if (option == L"--inf") {
      options.inf = value;
    } else if (option == L"--interface") {
      options.interfaces.push_back(value);
    } else if (option == L"--driver-version") {
      options.hasDriverVersion = true;
      options.driverVersion = value;
    } else {
      return false;
    }
  }
  return !options.inf.empty();
}

// REG_MULTI_SZ bytes of a list of texts.
std::vector<wchar_t> MultiString(const std::vector<std::wstring>& texts) {
  std::vector<wchar_t> data;
  for (const std::wstring& text : texts) {
    data.insert(data.end(), text.begin(), text.end());
    data.push_back(L'\0');
  }
  data.push_back(L'\0');
  return data;
}

DWORD ByteSize(const std::vector<wchar_t>& data) { return static_cast<DWORD>(data.size() * sizeof(wchar_t)); }

// Creates and registers the device node, with the interface classes in its hardware key so that
// the driver finds them when the device is added. Returns its instance id.
int CreateDevice(const Options& options, std::wstring& instanceId) {
  GUID classGuid;
  wchar_t className[kClassNameChars];
  if (!SetupDiGetINFClassW(options.inf.c_str(), &classGuid, className, kClassNameChars, nullptr)) {
    return Fail("SetupDiGetINFClass");
  }
  const HDEVINFO set = SetupDiCreateDeviceInfoList(&classGuid, nullptr);
  if (set == INVALID_HANDLE_VALUE) return Fail("SetupDiCreateDeviceInfoList");
  int result = 0;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof(device);
  const std::vector<wchar_t> hardwareIds = MultiString({kHardwareId});
  const std::vector<wchar_t> interfaces = MultiString(options.interfaces);
  wchar_t id[kDeviceIdChars];
  if (!SetupDiCreateDeviceInfoW(set, className, &classGuid, nullptr, nullptr, DICD_GENERATE_ID, &device)) {
    result = Fail("SetupDiCreateDeviceInfo");
  } else if (!SetupDiSetDeviceRegistryPropertyW(set, &device, SPDRP_HARDWAREID,
                                                reinterpret_cast<const BYTE*>(hardwareIds.data()),
                                                ByteSize(hardwareIds))) {
    result = Fail("SetupDiSetDeviceRegistryProperty");
  } else if (!SetupDiCallClassInstaller(DIF_REGISTERDEVICE, set, &device)) {
    result = Fail("DIF_REGISTERDEVICE");
  } else if (!SetupDiGetDeviceInstanceIdW(set, &device, id, kDeviceIdChars, nullptr)) {
    result = Fail("SetupDiGetDeviceInstanceId");
  } else {
    instanceId = id;
    const HKEY key = SetupDiCreateDevRegKeyW(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
    if (key == INVALID_HANDLE_VALUE) {
      result = Fail("SetupDiCreateDevRegKey");
    } else {
      const LSTATUS status = RegSetValueExW(key, STANDIN_INTERFACE_CLASSES_VALUE, 0, REG_MULTI_SZ,
                                            reinterpret_cast<const BYTE*>(interfaces.data()), ByteSize(interfaces));
      RegCloseKey(key);
      if (status != ERROR_SUCCESS) result = Fail("RegSetValueEx (InterfaceClasses)", static_cast<DWORD>(status));
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return result;
}

// Sets or removes "DriverVersion" in the installed device's driver key.
int WriteDriverVersion(const Options& options, const std::wstring& instanceId) {
  const HDEVINFO set = SetupDiCreateDeviceInfoList(nullptr, nullptr);
  if (set == INVALID_HANDLE_VALUE) return Fail("SetupDiCreateDeviceInfoList");
  int result = 0;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof(device);
  if (!SetupDiOpenDeviceInfoW(set, instanceId.c_str(), nullptr, 0, &device)) {
    result = Fail("SetupDiOpenDeviceInfo");
  } else {
    const HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ | KEY_WRITE);
    if (key == INVALID_HANDLE_VALUE) {
      result = Fail("SetupDiOpenDevRegKey (DIREG_DRV)");
    } else {
      LSTATUS status = ERROR_SUCCESS;
      if (options.hasDriverVersion) {
        const DWORD bytes = static_cast<DWORD>((options.driverVersion.size() + 1) * sizeof(wchar_t));
        status = RegSetValueExW(key, kDriverVersionValue, 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(options.driverVersion.c_str()), bytes);
      } else {
        status = RegDeleteValueW(key, kDriverVersionValue);
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
      }
      RegCloseKey(key);
      if (status != ERROR_SUCCESS) result = Fail("DriverVersion", static_cast<DWORD>(status));
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: standin_install --inf <full INF path> [--interface {GUID}]... [--driver-version <text>]\n");
    return 2;
  }
  std::wstring instanceId;
  if (const int result = CreateDevice(options, instanceId)) return result;
  // Loads the driver, adds the device and starts it before returning.
  BOOL rebootRequired = FALSE;
  if (!UpdateDriverForPlugAndPlayDevicesW(nullptr, kHardwareId, options.inf.c_str(), INSTALLFLAG_FORCE,
                                          &rebootRequired)) {
    return Fail("UpdateDriverForPlugAndPlayDevices");
  }
  if (const int result = WriteDriverVersion(options, instanceId)) return result;
  std::printf("standin_install: installed %ls\n", instanceId.c_str());
  return 0;
}
