// Our stand-in for ATL's control-hosting window class "AtlAxWin140": a child window that, when
// created, creates the control named by its window text (a ProgID such as "Shell.Explorer.2")
// and hosts it in place over its client area. Creation fails when the control cannot be made.
#pragma once

#include "../win32_api.h"

#include <unknwn.h>

namespace platform::win32 {

inline constexpr wchar_t kBrowserHostClass[] = L"AtlAxWin140";

// Registers the class for `instance`; true also when it is registered already.
bool RegisterBrowserHostClass(HINSTANCE instance);

// The hosted control's IUnknown with a reference for the caller, or null.
IUnknown* HostedControl(HWND host);

}  // namespace platform::win32
