#include "password_dialog.h"

#include <imm.h>

#include <array>
#include <string_view>

#include "dialog_centring.h"

namespace platform::win32 {
namespace {

constexpr wchar_t kDialogProperty[] = L"RomwrightPasswordDialog";

class Win32PasswordWindow final : public PasswordDialogWindow {
 public:
  explicit Win32PasswordWindow(PasswordDialogProcedure& procedure) : procedure_(procedure) {}

  void Attach(HWND dialog) {
    dialog_ = dialog;
    edit_ = GetDlgItem(dialog, kPasswordEditControl);
  }
  PasswordDialogProcedure& procedure() { return procedure_; }

  void SetCaption(const std::u16string& caption) override { SetWindowTextW(dialog_, Wide(caption)); }
  void SetEditText(const std::u16string& text) override { SetWindowTextW(edit_, Wide(text)); }
  void EndDialog(intptr_t result) override { ::EndDialog(dialog_, result); }
  void LimitEditText(uint32_t characters) override { SendMessageW(edit_, EM_LIMITTEXT, characters, 0); }
  void FilterEditField(bool detachInputMethod) override;
  char16_t PasswordChar() override { return static_cast<char16_t>(SendMessageW(edit_, EM_GETPASSWORDCHAR, 0, 0)); }
  void SetPasswordChar(char16_t character) override {
    SendMessageW(edit_, EM_SETPASSWORDCHAR, character, 0);
    InvalidateRect(edit_, nullptr, TRUE);
  }
  void FocusEditField() override { SetFocus(edit_); }
  void CenterOnWorkArea() override { win32::CenterOnWorkArea(dialog_); }
  int MessageBox(const std::u16string& text, const std::u16string& caption, uint32_t type) override {
    return MessageBoxW(dialog_, Wide(text), Wide(caption), type);
  }

  // The field's own procedure, for what the filter passes on.
  LRESULT CallField(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(previousProcedure_, edit_, message, wParam, lParam);
  }
  void RestoreField() {
    if (!previousProcedure_) return;
    SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProcedure_));
    RemovePropW(edit_, kDialogProperty);
    previousProcedure_ = nullptr;
  }

 private:
  PasswordDialogProcedure& procedure_;
  HWND dialog_ = nullptr;
  HWND edit_ = nullptr;
  WNDPROC previousProcedure_ = nullptr;
};

KeyState CurrentKeys() {
  return KeyState{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0,
                  (GetKeyState(VK_CAPITAL) & 1) != 0};
}

LRESULT CALLBACK FilteredFieldProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* window = static_cast<Win32PasswordWindow*>(GetPropW(edit, kDialogProperty));
  if (window == nullptr) return DefWindowProcW(edit, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    const LRESULT result = window->CallField(message, wParam, lParam);
    window->RestoreField();
    return result;
  }
  if (message != WM_KEYDOWN && message != WM_CHAR && message != WM_PASTE) {
    return window->CallField(message, wParam, lParam);
  }
  const FilterResult result = window->procedure().FilterEditMessage({message, wParam, lParam}, CurrentKeys());
  switch (result.action) {
    case FilterAction::PassUnchanged:
      return window->CallField(message, wParam, lParam);
    case FilterAction::PassChanged:
      return window->CallField(message, result.wParam, result.lParam);
    case FilterAction::PostCharacter:
      PostMessageW(edit, WM_CHAR, result.wParam, result.lParam);
      return 0;
    case FilterAction::SwallowWithBeep:
      MessageBeep(MB_OK);
      return 0;
    case FilterAction::Swallow:
      return 0;
  }
  return 0;
}

void Win32PasswordWindow::FilterEditField(bool detachInputMethod) {
  if (previousProcedure_) return;
  if (detachInputMethod) ImmAssociateContext(edit_, nullptr);
  SetPropW(edit_, kDialogProperty, this);
  previousProcedure_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FilteredFieldProc)));
}

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* window = reinterpret_cast<Win32PasswordWindow*>(lParam);
    window->Attach(dialog);
    window->procedure().OnInitDialog(*window);
    return FALSE;  // the procedure set the focus
  }
  auto* window = reinterpret_cast<Win32PasswordWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (window == nullptr || message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: {
      std::array<char, 256> text{};
      const UINT length = GetDlgItemTextA(dialog, kPasswordEditControl, text.data(), static_cast<int>(text.size()));
      window->procedure().OnOk(*window, std::string_view(text.data(), length));
      return TRUE;
    }
    case IDCANCEL:
      window->procedure().OnCancel(*window);
      return TRUE;
    case kShowPasswordControl:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      window->procedure().OnShowPasswordClicked(*window,
                                                IsDlgButtonChecked(dialog, kShowPasswordControl) == BST_CHECKED);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR RunPasswordDialog(HINSTANCE instance, HWND owner, UINT dialogId, PasswordDialogProcedure& procedure) {
  Win32PasswordWindow window(procedure);
  return DialogBoxParamW(instance, MAKEINTRESOURCEW(dialogId), owner, PasswordDialogProc,
                         reinterpret_cast<LPARAM>(&window));
}

}  // namespace platform::win32
