#include "win32_firmware_environment.h"

#include "win32_api.h"

namespace platform::win32 {
namespace {

template <typename Function>
Function Resolve(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

Win32FirmwareEnvironment::Win32FirmwareEnvironment() {
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  getVariable_ = Resolve<GetVariableFunction>(kernel32, "GetFirmwareEnvironmentVariableW");
  getVariableEx_ = Resolve<GetVariableExFunction>(kernel32, "GetFirmwareEnvironmentVariableExW");
}

uint32_t Win32FirmwareEnvironment::GetVariable(const std::u16string& name, const std::u16string& guid,
                                               std::span<uint8_t> buffer, uint32_t* attributes, Win32Error& error) {
  error = kErrorSuccess;
  const auto size = static_cast<DWORD>(buffer.size());
  DWORD read = 0;
  if (attributes != nullptr) {
    if (getVariableEx_ == nullptr) {
      error = kErrorProcNotFound;
      return 0;
    }
    DWORD returned = 0;
    read = getVariableEx_(Wide(name), Wide(guid), buffer.data(), size, &returned);
    *attributes = returned;
  } else {
    if (getVariable_ == nullptr) {
      error = kErrorProcNotFound;
      return 0;
    }
    read = getVariable_(Wide(name), Wide(guid), buffer.data(), size);
  }
  if (read == 0) error = GetLastError();
  return read;
}

}  // namespace platform::win32
