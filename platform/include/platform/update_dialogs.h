// The update program's own dialogs from its resources: the confirmation dialog 800 and the BIOS
// supervisor password dialogs 801 (password typed as keys) and 802 (typed as characters, with a
// "Show password" box). Both are modal and owned by the program's hidden main window.
//
// The password dialog's logic is the program's: the backend runs the dialog and hands each
// event to a PasswordDialogProcedure, which acts on the dialog through PasswordDialogWindow. The
// backend translates window messages only (WM_INITDIALOG, the check box, IDOK, IDCANCEL) and,
// once asked, routes the edit field's messages through the procedure's filter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/edit_messages.h"
#include "platform/user_interface.h"

namespace platform {

// Dialog ids and control ids of the resources.
inline constexpr uint32_t kConfirmationDialogId = 800;
inline constexpr uint32_t kPasswordByScanCodesDialogId = 801;
inline constexpr uint32_t kPasswordByCharactersDialogId = 802;
inline constexpr uint32_t kConfirmationIconId = 700;
inline constexpr int kCurrentVersionControl = 1000;
inline constexpr int kUpdatedVersionControl = 1001;
inline constexpr int kQuestionControl = 1002;
inline constexpr int kShowPasswordControl = 1004;
inline constexpr int kPasswordEditControl = 1012;

// What dialog 800 shows: the caption, the versions in 1000 and 1001, the question in 1002.
struct ConfirmationContent {
  std::u16string caption;
  std::u16string currentVersion;
  std::u16string updatedVersion;
  std::u16string question;
};

// The open password dialog, as its procedure acts on it.
class PasswordDialogWindow {
 public:
  virtual ~PasswordDialogWindow() = default;
  virtual void SetCaption(const std::u16string& caption) = 0;
  // SetDlgItemTextW on the edit field.
  virtual void SetEditText(const std::u16string& text) = 0;
  // EndDialog: the dialog closes with `result` once the current event is handled.
  virtual void EndDialog(intptr_t result) = 0;
  // EM_LIMITTEXT on the edit field.
  virtual void LimitEditText(uint32_t characters) = 0;
  // From now on the edit field's messages pass through the procedure's FilterEditMessage. With
  // `detachInputMethod` the field gets no input method context (ImmAssociateContext), so that
  // keys arrive as keys.
  virtual void FilterEditField(bool detachInputMethod) = 0;
  // EM_GETPASSWORDCHAR / EM_SETPASSWORDCHAR (0: plain text), the field redrawn.
  virtual char16_t PasswordChar() = 0;
  virtual void SetPasswordChar(char16_t character) = 0;
  virtual void FocusEditField() = 0;
  // Moves the dialog so that its centre is the centre of the desktop work area.
  virtual void CenterOnWorkArea() = 0;
  // MessageBoxW owned by the dialog: the button pressed, 0 when the box could not be shown.
  virtual int MessageBox(const std::u16string& text, const std::u16string& caption, uint32_t type) = 0;
};

// What the program does on each event of a password dialog.
class PasswordDialogProcedure {
 public:
  virtual ~PasswordDialogProcedure() = default;
  virtual void OnInitDialog(PasswordDialogWindow& window) = 0;
  virtual void OnShowPasswordClicked(PasswordDialogWindow& window, bool checked) = 0;
  // `text`: the field as 8-bit text (GetDlgItemTextA), at most 255 characters.
  virtual void OnOk(PasswordDialogWindow& window, std::string_view text) = 0;
  virtual void OnCancel(PasswordDialogWindow& window) = 0;
  // A message of the filtered edit field with the keyboard state at its time.
  virtual FilterResult FilterEditMessage(const EditMessage& message, const KeyState& keys) = 0;
};

class UpdateDialogs {
 public:
  virtual ~UpdateDialogs() = default;
  // Dialog 800 owned by `owner`, with the content set, icon 700 as its small icon (at the
  // system's small-icon size), centred on the work area. The dialog's result: 1 OK, 2 Cancel, -1
  // when it could not be shown.
  virtual intptr_t ShowConfirmation(WindowHandle owner, const ConfirmationContent& content) = 0;
  // Dialog 801 or 802 owned by `owner`, run by `procedure`. The result the procedure ended it
  // with, -1 when it could not be shown.
  virtual intptr_t ShowPasswordDialog(WindowHandle owner, uint32_t dialogId, PasswordDialogProcedure& procedure) = 0;
};

}  // namespace platform
