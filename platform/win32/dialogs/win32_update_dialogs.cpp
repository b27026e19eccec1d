#include "win32_update_dialogs.h"

#include "confirmation_dialog.h"
#include "password_dialog.h"

namespace platform::win32 {

intptr_t Win32UpdateDialogs::ShowConfirmation(WindowHandle owner, const ConfirmationContent& content) {
  return RunConfirmationDialog(GetModuleHandleW(nullptr), reinterpret_cast<HWND>(owner), content);
}

intptr_t Win32UpdateDialogs::ShowPasswordDialog(WindowHandle owner, uint32_t dialogId,
                                                PasswordDialogProcedure& procedure) {
  return RunPasswordDialog(GetModuleHandleW(nullptr), reinterpret_cast<HWND>(owner), dialogId, procedure);
}

}  // namespace platform::win32
