// The messages a subclassed edit field receives, and what a filter decides to do with each. The
// backend reads the keyboard state, asks the filter, and carries the decision out.
#pragma once

#include <cstdint>

namespace platform {

// Win32 message numbers (WinUser.h), here so that filters need no windows.h.
inline constexpr uint32_t kWmKeyDown = 0x0100;
inline constexpr uint32_t kWmChar = 0x0102;
inline constexpr uint32_t kWmPaste = 0x0302;

// One message as the window procedure receives it. For key-down and character messages lParam
// holds the repeat count in bits 0 to 15 and the scan code in bits 16 to 23.
struct EditMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;  // virtual key (key-down) or character (character message)
  intptr_t lParam = 0;
};

// Down or toggled at the time of the message (GetKeyState).
struct KeyState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
};

enum class FilterAction {
  PassUnchanged,    // to the field's own procedure as it came
  PassChanged,      // to the field's own procedure with the result's wParam and lParam
  Swallow,          // nothing happens
  SwallowWithBeep,  // nothing enters the field, and the user hears a beep
  PostCharacter,    // swallowed; a character message with the result's wParam and lParam is posted
};

struct FilterResult {
  FilterAction action = FilterAction::PassUnchanged;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;

  bool operator==(const FilterResult&) const = default;
};

}  // namespace platform
