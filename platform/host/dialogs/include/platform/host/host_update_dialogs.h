// The update program's dialogs on the simulated machine: dialog 800 and the password dialogs 801
// and 802, written to the transcript ("[Dialog 800] ...") and answered from the machine's dialog
// script (the profile's "dialogs" member, see this folder's README), or on the terminal when the
// script does not answer. Password dialogs run the program's procedure; scripted text is typed
// key by key through the same filters as on Windows.
#pragma once

#include <deque>
#include <iosfwd>
#include <optional>

#include "platform/update_dialogs.h"
#include "platform/user_interface.h"
#include "simulator/simulated_machine/dialog_script_section.h"

namespace platform::host {

class SimulatedPasswordWindow;

class HostUpdateDialogs final : public UpdateDialogs {
 public:
  // Boxes over a password dialog go to `ui` unless the script answers them.
  HostUpdateDialogs(const simulator::DialogScriptSection& script, UserInterface& ui, std::istream* terminal);
  HostUpdateDialogs(const simulator::DialogScriptSection& script, UserInterface& ui, std::istream* terminal,
                    std::ostream& transcript);

  intptr_t ShowConfirmation(WindowHandle owner, const ConfirmationContent& content) override;
  intptr_t ShowPasswordDialog(WindowHandle owner, uint32_t dialogId, PasswordDialogProcedure& procedure) override;

 private:
  using Attempt = simulator::DialogScriptSection::PasswordAttempt;

  std::optional<Attempt> NextAttempt(uint32_t dialogId);
  void Try(SimulatedPasswordWindow& window, PasswordDialogProcedure& procedure, const Attempt& attempt);

  UserInterface& ui_;
  std::istream* terminal_;
  std::ostream& transcript_;
  std::optional<int> confirmUpdate_;
  bool passwordScripted_ = false;
  std::deque<Attempt> attempts_;
};

}  // namespace platform::host
