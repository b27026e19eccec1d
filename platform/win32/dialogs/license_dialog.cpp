#include "license_dialog.h"

#include "ie_control.h"

namespace platform::win32 {
namespace {

constexpr int kBrowserPlaceholder = 1000;

struct LicenseRequest {
  const std::u16string& title;
  const std::u16string& html;
  LicenseAnswer answer;
};

// One license dialog at a time: the hook procedure has no context of its own.
HWND licenseDialog = nullptr;
HHOOK focusHook = nullptr;
CIEControl* ieControl = nullptr;

// Keeps the keyboard focus in the license document, except on the Yes and No buttons.
void KeepFocusInDocument(HWND gainingFocus) {
  if (!licenseDialog || gainingFocus == GetDlgItem(licenseDialog, IDYES) ||
      gainingFocus == GetDlgItem(licenseDialog, IDNO) || !ieControl) {
    return;
  }
  const HWND documentWindow = ieControl->DocumentFocusWindow();
  if (documentWindow && GetFocus() != documentWindow) SetFocus(documentWindow);
}

LRESULT CALLBACK FocusHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (call->message == WM_SETFOCUS) KeepFocusInDocument(call->hwnd);
  }
  return CallNextHookEx(focusHook, code, wParam, lParam);
}

void CloseLicenseDialog(HWND dialog) {
  if (focusHook) UnhookWindowsHookEx(focusHook);
  EndDialog(dialog, 0);
  delete ieControl;
  ieControl = nullptr;
  licenseDialog = nullptr;
  focusHook = nullptr;
}

void InitLicenseDialog(HWND dialog, LicenseRequest& request) {
  licenseDialog = dialog;
  SetWindowTextW(dialog, Wide(request.title));
  focusHook = SetWindowsHookExW(WH_CALLWNDPROC, FocusHook, nullptr, GetCurrentThreadId());

  RECT area{};
  GetWindowRect(GetDlgItem(dialog, kBrowserPlaceholder), &area);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
  ieControl = new CIEControl(dialog);
  if (!ieControl->Create(area)) {
    request.answer = LicenseAnswer::HostFailed;
    CloseLicenseDialog(dialog);
    return;
  }
  ieControl->LoadHtml(request.html);
}

INT_PTR CALLBACK LicenseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* request = reinterpret_cast<LicenseRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      InitLicenseDialog(dialog, *reinterpret_cast<LicenseRequest*>(lParam));
      return TRUE;  // the dialog's own default focus
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDYES:
          request->answer = LicenseAnswer::Accepted;
          break;
        case IDNO:
        case IDCANCEL:
          request->answer = LicenseAnswer::Declined;
          break;
        default:
          return FALSE;
      }
      CloseLicenseDialog(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

LicenseAnswer RunLicenseDialog(HINSTANCE instance, const std::u16string& title, const std::u16string& html) {
  // An answer stays HostFailed when the dialog ends before the user could give one.
  LicenseRequest request{title, html, LicenseAnswer::HostFailed};
  DialogBoxParamW(instance, MAKEINTRESOURCEW(kLicenseDialogId), nullptr, LicenseDialogProc,
                  reinterpret_cast<LPARAM>(&request));
  return request.answer;
}

}  // namespace platform::win32
