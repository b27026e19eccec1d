// The owner window and keyboard layout as a test chooses them; the calls are counted.
#pragma once

#include <string>
#include <vector>

#include "platform/windowing.h"

namespace romwright::testing_support {

class FakeWindowing : public platform::Windowing {
 public:
  bool registerFails = false;
  bool createFails = false;
  uintptr_t keyboardLayout = 0x04090409;
  std::vector<std::u16string> classes;  // registered
  std::vector<std::u16string> titles;   // of the windows created
  std::vector<platform::WindowHandle> destroyed;

  static constexpr platform::WindowHandle kWindow = 0x10010;

  bool RegisterOwnerWindowClass(const std::u16string& className) override {
    if (registerFails) return false;
    classes.push_back(className);
    return true;
  }
  platform::WindowHandle CreateHiddenOwnerWindow(const std::u16string&, const std::u16string& title) override {
    if (createFails) return 0;
    titles.push_back(title);
    return kWindow;
  }
  void DestroyOwnerWindow(platform::WindowHandle window) override { destroyed.push_back(window); }
  uintptr_t KeyboardLayout() override { return keyboardLayout; }
};

}  // namespace romwright::testing_support
