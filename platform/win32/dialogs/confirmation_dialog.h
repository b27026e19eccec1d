// Dialog 800: both BIOS versions and the question, icon 700 as the small icon.
#pragma once

#include "../win32_api.h"
#include "platform/update_dialogs.h"

namespace platform::win32 {

// 1 OK, 2 Cancel, -1 when the dialog cannot be shown.
INT_PTR RunConfirmationDialog(HINSTANCE instance, HWND owner, const ConfirmationContent& content);

}  // namespace platform::win32
