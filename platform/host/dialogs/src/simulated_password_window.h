// The password dialog on the host: its edit field, caption and boxes as state, and typing that
// goes key by key through the procedure's filter the way Windows delivers keys to a subclassed
// field (key-down, then the layout's character from TranslateMessage, posted characters after).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/update_dialogs.h"
#include "platform/user_interface.h"

namespace platform::host {

class SimulatedPasswordWindow final : public PasswordDialogWindow {
 public:
  // Boxes over the dialog go to `ui` (owned by `handle`) unless a scripted answer is pending.
  SimulatedPasswordWindow(PasswordDialogProcedure& procedure, UserInterface& ui, WindowHandle handle);

  // Types `text` on the notebook's US English keyboard; characters no key types arrive as
  // characters only (as from an input method).
  void Type(std::string_view text);
  // The field emptied, as by selecting all and deleting.
  void ClearField() { field_.clear(); }
  // The field as GetDlgItemTextA reads it: at most 255 characters, each unit above 255 as '?'.
  std::string FieldText() const;

  void AnswerNextBox(int button) { nextBoxAnswer_ = button; }

  const std::optional<intptr_t>& ended() const { return ended_; }
  int beeps() const { return beeps_; }
  const std::u16string& caption() const { return caption_; }

  void SetCaption(const std::u16string& caption) override { caption_ = caption; }
  void SetEditText(const std::u16string& text) override { field_ = text; }
  void EndDialog(intptr_t result) override;
  void LimitEditText(uint32_t characters) override { limit_ = characters; }
  void FilterEditField(bool) override { filtered_ = true; }
  char16_t PasswordChar() override { return passwordChar_; }
  void SetPasswordChar(char16_t character) override { passwordChar_ = character; }
  void FocusEditField() override {}
  void CenterOnWorkArea() override {}
  int MessageBox(const std::u16string& text, const std::u16string& caption, uint32_t type) override;

 private:
  void Deliver(const EditMessage& message, const KeyState& keys);
  void Insert(uintptr_t character);

  PasswordDialogProcedure& procedure_;
  UserInterface& ui_;
  WindowHandle handle_;
  std::u16string caption_;
  std::u16string field_;
  uint32_t limit_ = 30000;  // an edit field's own limit until EM_LIMITTEXT
  bool filtered_ = false;
  char16_t passwordChar_ = u'*';
  std::optional<intptr_t> ended_;
  std::optional<int> nextBoxAnswer_;
  int beeps_ = 0;
};

}  // namespace platform::host
