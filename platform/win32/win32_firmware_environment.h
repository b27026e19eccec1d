// GetFirmwareEnvironmentVariableW and ...ExW, resolved by name in kernel32.dll when the object is
// made (either may be missing on older Windows).
#pragma once

#include "platform/firmware_environment.h"

namespace platform::win32 {

class Win32FirmwareEnvironment final : public FirmwareEnvironment {
 public:
  Win32FirmwareEnvironment();

  bool HasGetVariable() override { return getVariable_ != nullptr; }
  bool HasGetVariableEx() override { return getVariableEx_ != nullptr; }
  uint32_t GetVariable(const std::u16string& name, const std::u16string& guid, std::span<uint8_t> buffer,
                       uint32_t* attributes, Win32Error& error) override;

 private:
  using GetVariableFunction = unsigned long(__stdcall*)(const wchar_t*, const wchar_t*, void*, unsigned long);
  using GetVariableExFunction = unsigned long(__stdcall*)(const wchar_t*, const wchar_t*, void*, unsigned long,
                                                          unsigned long*);
  GetVariableFunction getVariable_ = nullptr;
  GetVariableExFunction getVariableEx_ = nullptr;
};

}  // namespace platform::win32
