#include "win32_windowing.h"

#include "win32_api.h"

namespace platform::win32 {

bool Win32Windowing::RegisterOwnerWindowClass(const std::u16string& className) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  windowClass.lpszClassName = Wide(className);
  return RegisterClassExW(&windowClass) != 0;
}

WindowHandle Win32Windowing::CreateHiddenOwnerWindow(const std::u16string& className, const std::u16string& title) {
  HWND window = CreateWindowExW(WS_EX_APPWINDOW, Wide(className), Wide(title), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return 0;
  ShowWindow(window, SW_HIDE);
  return reinterpret_cast<WindowHandle>(window);
}

void Win32Windowing::DestroyOwnerWindow(WindowHandle window) {
  if (window != 0) DestroyWindow(reinterpret_cast<HWND>(window));
}

uintptr_t Win32Windowing::KeyboardLayout() { return reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)); }

}  // namespace platform::win32
