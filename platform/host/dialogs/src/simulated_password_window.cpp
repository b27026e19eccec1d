/*
 * Simulates the password dialog's edit field. Type maps each character to a US key stroke, passes
 * the key-down through the procedure's filter and then delivers a character, which Deliver filters
 * again before Insert applies backspace, control characters and the length limit. EndDialog keeps
 * the first result, and MessageBox spends a pending scripted answer before asking the user
 * interface.
 */
#include "simulated_password_window.h"

#include "simulator/keyboard/us_keyboard.h"

namespace platform::host {
namespace {

constexpr size_t kReadUnits = 255;
constexpr uintptr_t kBackspace = 8;
constexpr char16_t kFirstPrintable = 32;

// Scan code in bits 16 and up, repeat count 1 below; scan code 30 gives 1966081.
intptr_t KeyBits(uint8_t scanCode) { return static_cast<intptr_t>(scanCode) << 16 | 1; }

}  // namespace

SimulatedPasswordWindow::SimulatedPasswordWindow(PasswordDialogProcedure& procedure, UserInterface& ui,
                                                 WindowHandle handle)
    : procedure_(procedure), ui_(ui), handle_(handle) {}

void SimulatedPasswordWindow::EndDialog(intptr_t result) {
  // Only the first result counts; later calls leave it as it is.
  if (!ended_) ended_ = result;
}

int SimulatedPasswordWindow::MessageBox(const std::u16string& text, const std::u16string& caption, uint32_t type) {
  if (nextBoxAnswer_) {
    const int answer = *nextBoxAnswer_;
    // The answer is spent, so a second box goes to the user interface.
    nextBoxAnswer_.reset();
    return answer;
  }
  return ui_.MessageBox(handle_, text, caption, type);
}

void SimulatedPasswordWindow::Type(std::string_view text) {
  for (char character : text) {
    const std::optional<simulator::keyboard::KeyStroke> key = simulator::keyboard::KeyFor(character);
    if (!key) {
      // With no key stroke there is no key-down and no Shift, and lParam is 1.
      Deliver({kWmChar, static_cast<unsigned char>(character), 1}, KeyState{});
      continue;
    }
    const KeyState keys{.shift = key->shift};
    const EditMessage keyDown{kWmKeyDown, key->virtualKey, KeyBits(key->scanCode)};
    const FilterResult result = filtered_ ? procedure_.FilterEditMessage(keyDown, keys) : FilterResult{};
    // A posted character replaces the layout's one: key A posting z delivers only z.
    if (result.action == FilterAction::PostCharacter) {
      Deliver({kWmChar, result.wParam, result.lParam}, keys);
    } else if (result.action == FilterAction::PassUnchanged || result.action == FilterAction::PassChanged) {
      // TranslateMessage: the US layout's character for the key.
      Deliver({kWmChar, static_cast<unsigned char>(character), KeyBits(key->scanCode)}, keys);
    } else if (result.action == FilterAction::SwallowWithBeep) {
      ++beeps_;
    }
  }
}

void SimulatedPasswordWindow::Deliver(const EditMessage& message, const KeyState& keys) {
  // Characters reach the filter too, posted ones included, so a posted character may itself be
  // changed or posted again.
  const FilterResult result = filtered_ ? procedure_.FilterEditMessage(message, keys) : FilterResult{};
  switch (result.action) {
    case FilterAction::PassUnchanged:
      return Insert(message.wParam);
    case FilterAction::PassChanged:
      return Insert(result.wParam);
    case FilterAction::PostCharacter:
      return Deliver({kWmChar, result.wParam, result.lParam}, keys);
    case FilterAction::SwallowWithBeep:
      ++beeps_;
      return;
    case FilterAction::Swallow:
      return;
  }
}

void SimulatedPasswordWindow::Insert(uintptr_t character) {
  if (character == kBackspace) {
    if (!field_.empty()) field_.pop_back();
    return;
  }
  // Other control characters are dropped without a beep.
  if (character < kFirstPrintable) return;
  // Past the limit characters are dropped quietly; with a limit of 3, typing b after "z#!" keeps
  // "z#!".
  if (field_.size() < limit_) field_.push_back(static_cast<char16_t>(character));
}

std::string SimulatedPasswordWindow::FieldText() const {
  std::string text;
  for (char16_t unit : field_.substr(0, kReadUnits)) text.push_back(unit < 256 ? static_cast<char>(unit) : '?');
  return text;
}

}  // namespace platform::host
