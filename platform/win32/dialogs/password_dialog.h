// Dialogs 801 and 802 run by a PasswordDialogProcedure: window messages become its events, its
// actions become window calls, and once it asks, the edit field is subclassed so that its
// keyboard messages pass through the procedure's filter.
#pragma once

#include "../win32_api.h"
#include "platform/update_dialogs.h"

namespace platform::win32 {

// The result the procedure ended the dialog with, -1 when the dialog cannot be shown.
INT_PTR RunPasswordDialog(HINSTANCE instance, HWND owner, UINT dialogId, PasswordDialogProcedure& procedure);

}  // namespace platform::win32
