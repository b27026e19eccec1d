#include "win32_user_interface.h"

#include "win32_api.h"

#include <commctrl.h>

namespace platform::win32 {

int Win32UserInterface::MessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& caption,
                                   uint32_t type) {
  return MessageBoxW(reinterpret_cast<HWND>(owner), Wide(text), Wide(caption), type);
}

bool Win32UserInterface::InitializeCommonControls() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_WIN95_CLASSES;
  return InitCommonControlsEx(&controls) != FALSE;
}

}  // namespace platform::win32
