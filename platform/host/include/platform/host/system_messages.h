// The English system message texts of FormatMessageW for the codes the programs report.
#pragma once

#include <string>

#include "platform/win32_codes.h"

namespace platform::host {

// The text ending in "\r\n" as Windows gives it (inserts such as "%1" left in place), or an
// empty text for a code without one, as when FormatMessageW fails.
std::u16string SystemMessageText(Win32Error code);

}  // namespace platform::host
