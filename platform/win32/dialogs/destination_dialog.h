// Dialog 103: one edit field for the destination folder.
#pragma once

#include "../win32_api.h"

#include <string>

namespace platform::win32 {

inline constexpr int kDestinationDialogId = 103;
inline constexpr int kDestinationEdit = 1001;

// 1 (OK, `folder` then holds the entry), 2 (Cancel), -1 when the dialog cannot be shown.
int RunDestinationDialog(HINSTANCE instance, const std::u16string& title, std::u16string& folder);

}  // namespace platform::win32
