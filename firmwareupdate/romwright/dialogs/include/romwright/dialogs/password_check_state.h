// What the supervisor password check learns about the BIOS and the keyboard; it lives for the
// process and starts all clear.
#pragma once

#include <optional>

#include "romwright/dialogs/code_set.h"

namespace romwright {

struct PasswordCheckState {
  bool layoutFlag = false;     // the keyboard layout is neither English nor Japanese; stays set
  bool characterMode = false;  // the BIOS takes characters (MF0120 answered with status 0)
  bool legacyMode = false;     // the BIOS did not report its password state (no MF030B)
  bool supervisorLocked = false;
  bool userLocked = false;
  CodeSet128 allowedCharacters;                 // from MF030B
  std::optional<CodeSet128> allowedScanCodes;   // legacy mode: fetched once with MF0308
  char16_t savedPasswordChar = 0;               // the field's own, while "Show password" is on
};

}  // namespace romwright
