// COM for the process and WMI property reads through the WMI locator (wbemuuid), as the
// unpacker's machine check makes them.
#pragma once

#include "platform/wmi.h"

namespace platform::win32 {

class Win32Wmi final : public Wmi {
 public:
  HResult InitializeComApartment() override;
  HResult InitializeComSecurity() override;
  void UninitializeCom() override;
  HResult QueryInstanceProperty(const std::u16string& wmiNamespace, const std::u16string& className,
                                const std::u16string& propertyName, std::vector<WmiInstanceProperty>& instances) override;

 private:
  int apartments_ = 0;  // successful CoInitializeEx calls not yet balanced
};

}  // namespace platform::win32
