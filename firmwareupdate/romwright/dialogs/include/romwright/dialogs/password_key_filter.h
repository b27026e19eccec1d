// What the password field's subclass does with each message, as pure functions of the message and
// the keyboard state; the dialog code reads the state, calls these, and carries out the result.
// Current mode (key filter): without the BIOS's character mode, a key enters the character that
// the scan-code table gives it, whatever the Windows layout. Legacy mode (scan-code filter): the
// field holds one character per key, its scan code plus 32.
#pragma once

#include <cstdint>

#include "platform/edit_messages.h"
#include "romwright/dialogs/code_set.h"

namespace romwright {

// The message and decision types are the edit field's, from the port.
using platform::EditMessage;
using platform::FilterAction;
using platform::FilterResult;
using platform::KeyState;
using platform::kWmChar;
using platform::kWmKeyDown;
using platform::kWmPaste;

struct KeyFilterContext {
  bool layoutFlag = false;     // the active layout is neither English nor Japanese
  bool characterMode = false;  // the BIOS takes the password as characters (MF0120 answered)
  CodeSet128 allowedCharacters;
};

// Current mode.
FilterResult FilterKey(const EditMessage& message, const KeyState& keys, const KeyFilterContext& context);

// Legacy mode; `allowedScanCodes` is null while the set is unknown.
FilterResult FilterScanCode(const EditMessage& message, const KeyState& keys, const CodeSet128* allowedScanCodes);

}  // namespace romwright
