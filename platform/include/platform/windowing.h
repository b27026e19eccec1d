// The update program's hidden owner window and the thread's keyboard layout.
#pragma once

#include <cstdint>
#include <string>

#include "platform/user_interface.h"

namespace platform {

class Windowing {
 public:
  virtual ~Windowing() = default;

  // RegisterClassExW: CS_HREDRAW | CS_VREDRAW, DefWindowProcW, the arrow cursor, the
  // COLOR_WINDOW + 1 background, no menu. False when the class cannot be registered.
  virtual bool RegisterOwnerWindowClass(const std::u16string& className) = 0;

  // CreateWindowExW(WS_EX_APPWINDOW, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT position
  // and size, no parent, no menu), then ShowWindow(SW_HIDE). 0 when the window cannot be created.
  virtual WindowHandle CreateHiddenOwnerWindow(const std::u16string& className, const std::u16string& title) = 0;

  // DestroyWindow (at exit; nothing for 0).
  virtual void DestroyOwnerWindow(WindowHandle window) = 0;

  // GetKeyboardLayout(0) of the calling thread: the layout handle (language in the low word),
  // 0 when there is none.
  virtual uintptr_t KeyboardLayout() = 0;
};

}  // namespace platform
