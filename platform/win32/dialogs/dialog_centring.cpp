#include "dialog_centring.h"

namespace platform::win32 {

void CenterOnWorkArea(HWND dialog) {
  RECT work{};
  RECT window{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) || !GetWindowRect(dialog, &window)) return;
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;
  const LONG x = work.left + (work.right - work.left - width) / 2;
  const LONG y = work.top + (work.bottom - work.top - height) / 2;
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace platform::win32
