// Windows PE's tool "wpeutil.exe" in the system folder: its presence tells Windows PE apart, and
// it ends Windows PE.
#pragma once

#include <string>

#include "platform/os_version.h"

namespace romwright {

// False when the system folder is unknown or the name does not fit a path buffer.
bool WpeutilPath(platform::OsVersion& os, std::u16string& path);

}  // namespace romwright
