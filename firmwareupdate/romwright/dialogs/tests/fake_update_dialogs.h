// The update dialogs without windows: dialog 800 answered with a chosen result, and the password
// dialogs run by their real procedure against a recorded window, with the user's actions scripted.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/update_dialogs.h"
#include "platform/windowing.h"

namespace romwright::dialogs_test {

class FakeWindowing : public platform::Windowing {
 public:
  uintptr_t layout = 0x04090409;
  bool RegisterOwnerWindowClass(const std::u16string&) override { return true; }
  platform::WindowHandle CreateHiddenOwnerWindow(const std::u16string&, const std::u16string&) override { return 1; }
  void DestroyOwnerWindow(platform::WindowHandle) override {}
  uintptr_t KeyboardLayout() override { return layout; }
};

struct RecordedBox {
  std::u16string text;
  std::u16string caption;
  uint32_t type;
};

// The open dialog as the procedure leaves it.
class FakePasswordWindow : public platform::PasswordDialogWindow {
 public:
  std::u16string caption;
  std::optional<std::u16string> editText;
  std::optional<intptr_t> ended;
  std::optional<uint32_t> textLimit;
  std::optional<bool> filteredWithImeDetached;  // set once the field is filtered
  char16_t passwordChar = u'*';
  int focused = 0;
  bool centred = false;
  std::vector<RecordedBox> boxes;
  std::deque<int> boxAnswers;  // used up in order; then OK

  void SetCaption(const std::u16string& text) override { caption = text; }
  void SetEditText(const std::u16string& text) override { editText = text; }
  void EndDialog(intptr_t result) override { ended = result; }
  void LimitEditText(uint32_t characters) override { textLimit = characters; }
  void FilterEditField(bool detachInputMethod) override { filteredWithImeDetached = detachInputMethod; }
  char16_t PasswordChar() override { return passwordChar; }
  void SetPasswordChar(char16_t character) override { passwordChar = character; }
  void FocusEditField() override { ++focused; }
  void CenterOnWorkArea() override { centred = true; }
  int MessageBox(const std::u16string& text, const std::u16string& boxCaption, uint32_t type) override;
};

// One thing the user does in the password dialog.
struct UserAction {
  enum Kind { Ok, Cancel, ShowPassword, HidePassword } kind;
  std::string text;  // OK: the field's 8-bit text
};
inline UserAction Enter(std::string text) { return {UserAction::Ok, std::move(text)}; }
inline const UserAction kCancel{UserAction::Cancel, {}};

class FakeUpdateDialogs : public platform::UpdateDialogs {
 public:
  // Dialog 800.
  intptr_t confirmationResult = 1;
  std::vector<platform::ConfirmationContent> confirmations;
  std::vector<platform::WindowHandle> owners;

  // Password dialogs: the ids shown, the user's actions, the window of the latest showing.
  std::vector<uint32_t> passwordDialogs;
  std::deque<UserAction> actions;
  std::deque<int> boxAnswers;
  FakePasswordWindow window;
  bool actionsRanOut = false;

  intptr_t ShowConfirmation(platform::WindowHandle owner, const platform::ConfirmationContent& content) override;
  intptr_t ShowPasswordDialog(platform::WindowHandle owner, uint32_t dialogId,
                              platform::PasswordDialogProcedure& procedure) override;
};

}  // namespace romwright::dialogs_test
