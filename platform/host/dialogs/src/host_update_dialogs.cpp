/*
 * Shows the update confirmation and the password dialogs on the host. The confirmation prints its
 * versions and question, then returns the scripted result, the terminal's choice, or OK when
 * unattended. A password showing builds a fresh SimulatedPasswordWindow, lets the procedure set it
 * up, and feeds it attempts from the script queue or the terminal until the procedure ends the
 * dialog; running out of attempts calls the procedure's cancel handler instead.
 */
#include "platform/host/host_update_dialogs.h"

#include <iostream>
#include <string>

#include "base/text.h"
#include "platform/win32_codes.h"
#include "simulated_password_window.h"

namespace platform::host {
namespace {

// The dialog's own window value, for the boxes it owns.
constexpr WindowHandle kPasswordDialogWindow = 0x801;

}  // namespace

HostUpdateDialogs::HostUpdateDialogs(const simulator::DialogScriptSection& script, UserInterface& ui,
                                     std::istream* terminal)
    : HostUpdateDialogs(script, ui, terminal, std::cerr) {}

HostUpdateDialogs::HostUpdateDialogs(const simulator::DialogScriptSection& script, UserInterface& ui,
                                     std::istream* terminal, std::ostream& transcript)
    : ui_(ui),
      terminal_(terminal),
      transcript_(transcript),
      confirmUpdate_(script.confirmUpdate),
      passwordScripted_(script.passwordScripted),
      attempts_(script.passwordAttempts.begin(), script.passwordAttempts.end()) {}

intptr_t HostUpdateDialogs::ShowConfirmation(WindowHandle, const ConfirmationContent& content) {
  transcript_ << "[Dialog 800] " << base::ToUtf8(content.caption) << ": " << base::ToUtf8(content.currentVersion)
              << " -> " << base::ToUtf8(content.updatedVersion) << '\n'
              << base::ToUtf8(content.question) << '\n'
              << std::flush;
  // Any scripted result is returned as it stands, 5 as well as OK.
  if (confirmUpdate_) return *confirmUpdate_;
  // Unattended, the dialog takes its default button, as a message box without an answer does.
  if (terminal_ == nullptr) return kIdOk;
  for (;;) {
    transcript_ << "[Dialog 800] start the update? (ok/cancel): " << std::flush;
    std::string line;
    // End of input or "cancel" cancels; any other line asks again.
    if (!std::getline(*terminal_, line) || line == "cancel") return kIdCancel;
    if (line == "ok") return kIdOk;
  }
}

intptr_t HostUpdateDialogs::ShowPasswordDialog(WindowHandle, uint32_t dialogId, PasswordDialogProcedure& procedure) {
  SimulatedPasswordWindow window(procedure, ui_, kPasswordDialogWindow);
  // The procedure sets the caption, the field limit and the filter here, so the caption is read
  // only afterwards.
  procedure.OnInitDialog(window);
  transcript_ << "[Dialog " << dialogId << "] " << base::ToUtf8(window.caption()) << '\n' << std::flush;
  while (!window.ended()) {
    const std::optional<Attempt> attempt = NextAttempt(dialogId);
    if (!attempt) {
      procedure.OnCancel(window);
      break;
    }
    Try(window, procedure, *attempt);
  }
  // The result is the one the first EndDialog recorded.
  transcript_ << "[Dialog " << dialogId << "] ended with " << *window.ended() << '\n' << std::flush;
  return *window.ended();
}

std::optional<HostUpdateDialogs::Attempt> HostUpdateDialogs::NextAttempt(uint32_t dialogId) {
  if (passwordScripted_) {
    // A script that is used up cancels, so that wrong passwords cannot loop for ever.
    if (attempts_.empty()) return std::nullopt;
    Attempt attempt = std::move(attempts_.front());
    attempts_.pop_front();
    return attempt;
  }
  if (terminal_ == nullptr) return std::nullopt;
  transcript_ << "[Dialog " << dialogId << "] supervisor password (an empty line cancels): " << std::flush;
  std::string line;
  // An empty line or end of input ends the dialog through its cancel handler.
  if (!std::getline(*terminal_, line) || line.empty()) return std::nullopt;
  Attempt attempt;
  // Only the text comes from the terminal; the attempt's other members keep their defaults.
  attempt.typed = line;
  return attempt;
}

void HostUpdateDialogs::Try(SimulatedPasswordWindow& window, PasswordDialogProcedure& procedure,
                            const Attempt& attempt) {
  if (attempt.showPassword) procedure.OnShowPasswordClicked(window, *attempt.showPassword);
  // Each attempt starts from an empty field, so a wrong password is not extended by the next one.
  window.ClearField();
  window.Type(attempt.typed);
  if (window.beeps() > 0) transcript_ << "[Dialog] keys refused so far: " << window.beeps() << '\n';
  // Set before OK is pressed, so a box that OnOk raises takes the scripted answer instead of
  // reaching the user interface.
  if (attempt.warning) window.AnswerNextBox(*attempt.warning);
  // Buttons other than OK and Cancel, such as 7, press nothing: the text is typed and the loop
  // moves on to the next attempt.
  if (attempt.button == kIdOk) {
    procedure.OnOk(window, window.FieldText());
  } else if (attempt.button == kIdCancel) {
    procedure.OnCancel(window);
  }
}

}  // namespace platform::host
