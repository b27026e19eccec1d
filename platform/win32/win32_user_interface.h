// UserInterface on MessageBoxW.
#pragma once

#include "platform/user_interface.h"

namespace platform::win32 {

class Win32UserInterface final : public UserInterface {
 public:
  bool InitializeCommonControls() override;
  int MessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& caption,
                 uint32_t type) override;
};

}  // namespace platform::win32
