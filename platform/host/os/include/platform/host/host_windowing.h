// Window classes and windows of the simulated machine: nothing is drawn; a class must be
// registered before a window of it is made, as on Windows, and the profile's faults make either
// call fail (simulator/machine/README.md).
#pragma once

#include <vector>

#include "platform/windowing.h"
#include "simulator/machine/machine_profile.h"

namespace platform::host {

class HostWindowing final : public Windowing {
 public:
  HostWindowing(const simulator::machine::WindowsFaults& faults, uint32_t keyboardLayout)
      : faults_(faults), keyboardLayout_(keyboardLayout) {}

  bool RegisterOwnerWindowClass(const std::u16string& className) override;
  WindowHandle CreateHiddenOwnerWindow(const std::u16string& className, const std::u16string& title) override;
  void DestroyOwnerWindow(WindowHandle window) override;
  uintptr_t KeyboardLayout() override { return keyboardLayout_; }

  // The windows made and not yet destroyed.
  const std::vector<WindowHandle>& windows() const { return windows_; }
  // The error of the last call that failed (GetLastError).
  Win32Error lastError() const { return lastError_; }

 private:
  bool IsRegistered(const std::u16string& className) const;

  simulator::machine::WindowsFaults faults_;
  uint32_t keyboardLayout_;
  std::vector<std::u16string> classes_;
  std::vector<WindowHandle> windows_;
  WindowHandle nextWindow_ = 0x10010;
  Win32Error lastError_ = kErrorSuccess;
};

}  // namespace platform::host
