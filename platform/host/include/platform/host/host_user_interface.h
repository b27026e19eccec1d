// Message boxes of the simulated machine: each is written to stderr as
// "[MessageBox] caption: text" and answered from the machine profile's script; without a scripted
// answer the user is asked on the terminal, or (not interactive) the box's first button is taken.
#pragma once

#include <cstdio>

#include "platform/user_interface.h"
#include "simulator/machine/machine_profile.h"

namespace platform::host {

class HostUserInterface : public UserInterface {
 public:
  // `interactive`: stdin is a terminal on which the user can answer.
  HostUserInterface(simulator::machine::MessageBoxScript script, bool interactive);

  // The host has no common controls to register.
  bool InitializeCommonControls() override { return true; }
  int MessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& caption,
                 uint32_t type) override;

 private:
  int AskOnTerminal(uint32_t type);

  simulator::machine::MessageBoxScript script_;
  bool interactive_;
};

// The button a scripted answer presses in a box of `type` (MB_OK, MB_OKCANCEL, MB_YESNO, ...):
// the same button when the box has it, else "ok"/"yes" press the first button and
// "cancel"/"no" the box's cancel or no button.
int ButtonForAnswer(simulator::machine::MessageBoxAnswer answer, uint32_t type);

}  // namespace platform::host
