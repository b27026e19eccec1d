/*
 * Decides, message by message, what the password edit field receives. FilterKey sends key-down
 * messages to FilterKeyDown, character messages to FilterCharacter, swallows pastes and passes
 * everything else. In key mode, a key-down becomes a character looked up by scan code in the
 * built-in table, so the text ignores the keyboard layout. The system's own character message for
 * that key is then dropped, because it carries a nonzero repeat count, so only the posted
 * character reaches the field. FilterScanCode serves the legacy field instead, replacing each
 * accepted character with its scan code plus 32.
 */
#include "romwright/dialogs/password_key_filter.h"

#include <optional>

#include "romwright/dialogs/scan_code_table.h"

namespace romwright {
namespace {

constexpr uintptr_t kVirtualKeyA = 0x41;
constexpr uintptr_t kVirtualKeyZ = 0x5A;
constexpr uint32_t kScanCodeBackspace = 14;
constexpr uint32_t kFirstDigitRowScanCode = 2;
constexpr uint32_t kLastDigitRowScanCode = 11;
constexpr intptr_t kRepeatCountMask = 0xFFFF;

// The scan code is bits 16 to 23 of a key message's lParam, and the repeat count is its low 16
// bits.
uint32_t ScanCodeOf(intptr_t lParam) { return static_cast<uint32_t>((lParam >> 16) & 0xFF); }
uint32_t RepeatCountOf(intptr_t lParam) { return static_cast<uint32_t>(lParam & kRepeatCountMask); }

FilterResult Pass(const EditMessage& message) { return {FilterAction::PassUnchanged, message.wParam, message.lParam}; }
FilterResult Swallow(FilterAction action) { return {action, 0, 0}; }

FilterResult FilterKeyDown(const EditMessage& message, const KeyState& keys, const KeyFilterContext& context) {
  // AltGr arrives as Ctrl with Alt; other Ctrl combinations stay shortcuts.
  const bool keyTyping = !keys.ctrl || (keys.alt && context.layoutFlag);
  if (context.characterMode || !keyTyping) return Pass(message);
  bool shifted = keys.shift;
  // Caps Lock flips Shift only for the letter keys A to Z, so with Caps Lock the A key gives 'A'
  // while the 1 key still gives '1'.
  if (message.wParam >= kVirtualKeyA && message.wParam <= kVirtualKeyZ && keys.capsLock) shifted = !shifted;
  const std::optional<char16_t> character = CharacterForScanCode(ScanCodeOf(message.lParam), shifted);
  if (!character || !context.allowedCharacters.Contains(*character)) return Pass(message);
  // The repeat count is cleared to 0, which is the mark FilterCharacter uses to tell this posted
  // character from the system's own.
  return {FilterAction::PostCharacter, *character, message.lParam & ~kRepeatCountMask};
}

FilterResult FilterCharacter(const EditMessage& message, const KeyFilterContext& context) {
  const uintptr_t character = message.wParam;
  if (context.characterMode) {
    // Control characters and space pass in character mode without the allowed-set test; anything
    // from 256 up is swallowed.
    if (character <= 32) return Pass(message);
    const bool allowed = character < 256 && context.allowedCharacters.Contains(static_cast<uint32_t>(character));
    return allowed ? Pass(message) : Swallow(FilterAction::Swallow);
  }
  if (character < 32) return Pass(message);
  // Only the characters the key-down step posted (repeat count 0) are typed.
  if (RepeatCountOf(message.lParam) != 0) return Swallow(FilterAction::Swallow);
  // The repeat count is set back to 1 before the field sees the character.
  return {FilterAction::PassChanged, character, (message.lParam & ~kRepeatCountMask) | 1};
}

}  // namespace

FilterResult FilterKey(const EditMessage& message, const KeyState& keys, const KeyFilterContext& context) {
  switch (message.message) {
    case kWmKeyDown:
      return FilterKeyDown(message, keys, context);
    case kWmChar:
      return FilterCharacter(message, context);
    case kWmPaste:
      return Swallow(FilterAction::Swallow);
    default:
      return Pass(message);
  }
}

FilterResult FilterScanCode(const EditMessage& message, const KeyState& keys, const CodeSet128* allowedScanCodes) {
  if (message.message != kWmChar) return Pass(message);
  // Without an allowed set, every character is refused with a beep.
  if (allowedScanCodes == nullptr) return Swallow(FilterAction::SwallowWithBeep);
  const uint32_t scanCode = ScanCodeOf(message.lParam);
  if (scanCode == kScanCodeBackspace) return Pass(message);
  const bool digitRow = scanCode >= kFirstDigitRowScanCode && scanCode <= kLastDigitRowScanCode;
  // Alt, a scan code outside the set, or Shift on the digit-row keys 2 to 11 each refuse the key.
  if (keys.alt || !allowedScanCodes->Contains(scanCode) || (digitRow && keys.shift)) {
    return Swallow(FilterAction::SwallowWithBeep);
  }
  // The field stores the scan code plus 32, so the key with scan code 0x1E becomes the character
  // 0x3E.
  return {FilterAction::PassChanged, scanCode + 32, message.lParam};
}

}  // namespace romwright
