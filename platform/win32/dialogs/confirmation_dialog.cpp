#include "confirmation_dialog.h"

#include "dialog_centring.h"

namespace platform::win32 {
namespace {

struct ConfirmationRequest {
  const ConfirmationContent& content;
  HICON smallIcon = nullptr;  // loaded at the small-icon size, destroyed after the dialog
};

void InitConfirmationDialog(HWND dialog, ConfirmationRequest& request) {
  SetWindowTextW(dialog, Wide(request.content.caption));
  request.smallIcon = static_cast<HICON>(
      LoadImageW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)),
                 MAKEINTRESOURCEW(kConfirmationIconId), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), 0));
  if (request.smallIcon) SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(request.smallIcon));
  SetDlgItemTextW(dialog, kCurrentVersionControl, Wide(request.content.currentVersion));
  SetDlgItemTextW(dialog, kUpdatedVersionControl, Wide(request.content.updatedVersion));
  SetDlgItemTextW(dialog, kQuestionControl, Wide(request.content.question));
  CenterOnWorkArea(dialog);
}

INT_PTR CALLBACK ConfirmationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitConfirmationDialog(dialog, *reinterpret_cast<ConfirmationRequest*>(lParam));
      return TRUE;  // the default button takes the focus
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR RunConfirmationDialog(HINSTANCE instance, HWND owner, const ConfirmationContent& content) {
  ConfirmationRequest request{content};
  const INT_PTR result = DialogBoxParamW(instance, MAKEINTRESOURCEW(kConfirmationDialogId), owner,
                                         ConfirmationDialogProc, reinterpret_cast<LPARAM>(&request));
  if (request.smallIcon) DestroyIcon(request.smallIcon);
  return result;
}

}  // namespace platform::win32
