// The program's message boxes: owned by the hidden main window once it exists, captioned with the
// program title.
#pragma once

#include <cstdint>
#include <string>

#include "platform/user_interface.h"

namespace romwright {

class CMessageBox {
 public:
  explicit CMessageBox(platform::UserInterface& ui) : ui_(ui) {}

  void SetOwner(platform::WindowHandle owner) { owner_ = owner; }
  void SetTitle(std::u16string title) { title_ = std::move(title); }
  platform::WindowHandle owner() const { return owner_; }
  const std::u16string& title() const { return title_; }

  // Returns the button pressed, 0 when the box could not be shown.
  int Show(const std::u16string& text, uint32_t type) { return ui_.MessageBox(owner_, text, title_, type); }

 private:
  platform::UserInterface& ui_;
  platform::WindowHandle owner_ = 0;
  std::u16string title_;
};

}  // namespace romwright
