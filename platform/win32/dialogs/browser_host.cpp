#include "browser_host.h"

#include "control_site.h"

namespace platform::win32 {
namespace {

// Private to the class: lParam points to the IUnknown* to fill.
constexpr UINT kGetHostedControl = WM_APP + 0x0140;

ControlSite* SiteOf(HWND host) { return reinterpret_cast<ControlSite*>(GetWindowLongPtrW(host, GWLP_USERDATA)); }

LRESULT CALLBACK BrowserHostProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      ControlSite* site = nullptr;
      if (!create->lpszName || FAILED(ControlSite::Create(host, create->lpszName, &site))) return -1;
      SetWindowLongPtrW(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(site));
      return 0;
    }
    case WM_SIZE:
      if (ControlSite* site = SiteOf(host)) site->Resize();
      return 0;
    case kGetHostedControl: {
      ControlSite* site = SiteOf(host);
      *reinterpret_cast<IUnknown**>(lParam) = site ? site->Control() : nullptr;
      return 0;
    }
    case WM_DESTROY:
      if (ControlSite* site = SiteOf(host)) {
        SetWindowLongPtrW(host, GWLP_USERDATA, 0);
        site->Close();
        site->Release();
      }
      return 0;
    default:
      return DefWindowProcW(host, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterBrowserHostClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = BrowserHostProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = kBrowserHostClass;
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

IUnknown* HostedControl(HWND host) {
  IUnknown* control = nullptr;
  SendMessageW(host, kGetHostedControl, 0, reinterpret_cast<LPARAM>(&control));
  return control;
}

}  // namespace platform::win32
