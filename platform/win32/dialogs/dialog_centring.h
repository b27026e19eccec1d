// Moves a dialog so that its centre is the centre of the desktop work area (SPI_GETWORKAREA),
// keeping its size, z-order and activation.
#pragma once

#include "../win32_api.h"

namespace platform::win32 {

void CenterOnWorkArea(HWND dialog);

}  // namespace platform::win32
