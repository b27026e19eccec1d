// The hidden owner window (user32) and the thread's keyboard layout.
#pragma once

#include "platform/windowing.h"

namespace platform::win32 {

class Win32Windowing final : public Windowing {
 public:
  bool RegisterOwnerWindowClass(const std::u16string& className) override;
  WindowHandle CreateHiddenOwnerWindow(const std::u16string& className, const std::u16string& title) override;
  void DestroyOwnerWindow(WindowHandle window) override;
  uintptr_t KeyboardLayout() override;
};

}  // namespace platform::win32
