/*
 * Plays the update dialogs without windows. Dialog 800 records its owner and content and returns
 * the preset result. A password dialog gets a fresh FakePasswordWindow carrying the queued box
 * answers and is set up by the real procedure. It is then fed the scripted actions in order until
 * the procedure ends it, and the end result is returned.
 */
#include "fake_update_dialogs.h"

namespace romwright::dialogs_test {
namespace {

// Returned when the actions run out while the dialog is still open; tests see this through
// actionsRanOut.
constexpr intptr_t kStillOpen = -2;

}  // namespace

int FakePasswordWindow::MessageBox(const std::u16string& text, const std::u16string& boxCaption, uint32_t type) {
  boxes.push_back({text, boxCaption, type});
  // An unscripted box answers 1, which is the OK result in the tests.
  if (boxAnswers.empty()) return 1;
  const int answer = boxAnswers.front();
  boxAnswers.pop_front();
  return answer;
}

intptr_t FakeUpdateDialogs::ShowConfirmation(platform::WindowHandle owner,
                                             const platform::ConfirmationContent& content) {
  owners.push_back(owner);
  confirmations.push_back(content);
  return confirmationResult;
}

intptr_t FakeUpdateDialogs::ShowPasswordDialog(platform::WindowHandle owner, uint32_t dialogId,
                                               platform::PasswordDialogProcedure& shown) {
  owners.push_back(owner);
  passwordDialogs.push_back(dialogId);
  // Each showing gets a new window, so window holds only the latest dialog.
  window = FakePasswordWindow();
  window.boxAnswers = std::move(boxAnswers);
  shown.OnInitDialog(window);
  while (!window.ended) {
    if (actions.empty()) {
      // A dialog left open with nothing more to do: the test forgot an answer.
      actionsRanOut = true;
      return kStillOpen;
    }
    const UserAction action = actions.front();
    actions.pop_front();
    switch (action.kind) {
      case UserAction::Ok:
        shown.OnOk(window, action.text);
        break;
      case UserAction::Cancel:
        shown.OnCancel(window);
        break;
      case UserAction::ShowPassword:
      case UserAction::HidePassword:
        // Both toggles go to one handler, which is told whether to show the password.
        shown.OnShowPasswordClicked(window, action.kind == UserAction::ShowPassword);
        break;
    }
  }
  return *window.ended;
}

}  // namespace romwright::dialogs_test
