// Message boxes that are recorded instead of shown, answered with a chosen button.
#pragma once

#include <string>
#include <vector>

#include "platform/user_interface.h"

namespace fakes {

struct ShownBox {
  platform::WindowHandle owner;
  std::u16string text;
  std::u16string caption;
  uint32_t type;
};

class FakeUserInterface : public platform::UserInterface {
 public:
  int answer = 1;  // IDOK
  std::vector<ShownBox> boxes;

  bool InitializeCommonControls() override { return true; }
  int MessageBox(platform::WindowHandle owner, const std::u16string& text, const std::u16string& caption,
                 uint32_t type) override {
    boxes.push_back({owner, text, caption, type});
    return answer;
  }
};

}  // namespace fakes
