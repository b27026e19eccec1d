// Message boxes. The owner is an opaque window value (0: no owner).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using WindowHandle = uintptr_t;

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  // MessageBoxW: returns the button pressed (IDOK, IDYES, ...), 0 on failure.
  virtual int MessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& caption,
                         uint32_t type) = 0;
  // InitCommonControlsEx for all common-control classes (ICC_WIN95_CLASSES); false when the
  // system refuses.
  virtual bool InitializeCommonControls() = 0;
};

}  // namespace platform
