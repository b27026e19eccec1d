#include "destination_dialog.h"

#include <array>

namespace platform::win32 {
namespace {

constexpr WPARAM kTypingLimit = 128;

struct DestinationRequest {
  const std::u16string& title;
  std::array<char16_t, 260> folder;  // the caller's fixed buffer: at most 259 units and a zero
};

void InitDestinationDialog(HWND dialog, const DestinationRequest& request) {
  SetWindowTextW(dialog, Wide(request.title));
  const HWND edit = GetDlgItem(dialog, kDestinationEdit);
  SetWindowTextW(edit, reinterpret_cast<const wchar_t*>(request.folder.data()));
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  // Only typing is limited: a longer preset stays whole.
  SendMessageW(edit, EM_LIMITTEXT, kTypingLimit, 0);
}

INT_PTR CALLBACK DestinationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* request = reinterpret_cast<DestinationRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      InitDestinationDialog(dialog, *reinterpret_cast<DestinationRequest*>(lParam));
      return FALSE;  // the focus is set
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        GetDlgItemTextW(dialog, kDestinationEdit, reinterpret_cast<wchar_t*>(request->folder.data()),
                        static_cast<int>(request->folder.size()));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int RunDestinationDialog(HINSTANCE instance, const std::u16string& title, std::u16string& folder) {
  DestinationRequest request{title, {}};
  folder.copy(request.folder.data(), request.folder.size() - 1);
  const INT_PTR result = DialogBoxParamW(instance, MAKEINTRESOURCEW(kDestinationDialogId), nullptr,
                                         DestinationDialogProc, reinterpret_cast<LPARAM>(&request));
  if (result == IDOK) folder = std::u16string(request.folder.data());
  return static_cast<int>(result);
}

}  // namespace platform::win32
