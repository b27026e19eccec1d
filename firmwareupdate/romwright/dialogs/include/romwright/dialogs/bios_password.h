// The BIOS supervisor password check: reads the password state from the BIOS (the current scheme
// with MF030B, or the legacy one with MF0304/MF0305) and, when a password is set, asks for it in
// dialog 801 or 802. One object per process holds what the check learns.
#pragma once

#include <cstdint>

#include "misccommon/misc_common.h"
#include "platform/user_interface.h"
#include "romwright/dialogs/dialog_context.h"
#include "romwright/dialogs/password_check_state.h"
#include "romwright/dialogs/password_dialog_procedure.h"

namespace romwright {

inline constexpr uint32_t kErrorPasswordNonInteractive = 310;
inline constexpr uint32_t kErrorPasswordOutOfMemory = 1008;

// Named in the check's trace lines.
inline constexpr char16_t kPasswordModulePath[] = u"firmwareupdate\\romwright\\dialogs\\src\\bios_password.cpp";

class CBiosPassword {
 public:
  CBiosPassword(MiscCommon::CMiscCommon& channel, const DialogContext& context);

  // 0 (no password, or the right one entered), or 310, 311, 312, 313, 1008, 9999. Without
  // `interactive` a set password is an error (310).
  uint32_t CheckSupervisorPassword(platform::WindowHandle owner, bool interactive);

  const PasswordCheckState& state() const { return state_; }

 private:
  void ReadKeyboardLayout();
  uint32_t CheckLegacy(platform::WindowHandle owner, bool interactive);
  uint32_t CheckCurrent(platform::WindowHandle owner, bool interactive, const MiscCommon::PasswordStateReply& reply);
  uint32_t ShowDialog(platform::WindowHandle owner, uint32_t dialogId, PasswordEntryMode mode);
  uint32_t Trace(uint32_t line, uint32_t code);

  MiscCommon::CMiscCommon& channel_;
  DialogContext context_;
  PasswordCheckState state_;
};

}  // namespace romwright
