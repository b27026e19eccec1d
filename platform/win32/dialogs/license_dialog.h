// Dialog 102: the license text in a hosted browser, answered with Yes or No.
#pragma once

#include "../win32_api.h"

#include <string>

#include "platform/dialogs.h"

namespace platform::win32 {

inline constexpr int kLicenseDialogId = 102;

LicenseAnswer RunLicenseDialog(HINSTANCE instance, const std::u16string& title, const std::u16string& html);

}  // namespace platform::win32
