// The update program's dialogs on its own resources 800 to 802 and icon 700.
#pragma once

#include "platform/update_dialogs.h"

namespace platform::win32 {

class Win32UpdateDialogs final : public UpdateDialogs {
 public:
  intptr_t ShowConfirmation(WindowHandle owner, const ConfirmationContent& content) override;
  intptr_t ShowPasswordDialog(WindowHandle owner, uint32_t dialogId, PasswordDialogProcedure& procedure) override;
};

}  // namespace platform::win32
