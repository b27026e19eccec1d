/*
 * Turns a nonzero error code into a logged message and, unless settings suppress it, a message
 * box. It also remembers the code so that ExitCode can return it when the SetExitCode setting is
 * on.
 */
#include "romwright/core/error_reporting.h"

#include "base/format.h"
#include "romwright/core/error_codes.h"

namespace romwright {

void CErrorReporter::ReportError(uint32_t code) {
  if (code == 0) return;
  lastErrorCode_ = code;
  const std::u16string text = resources_.LoadString(MessageIdForError(code));
  log_.LogInfo(u"Following error has occurred: %s [Code=%u]", text, code);
  if (ShowsBox(code)) messageBox_.Show(base::Format(u"%s\n\n[Code=%u]", text, code), kErrorBoxType);
}

bool CErrorReporter::ShowsBox(uint32_t code) {
  // UiMode 2 suppresses every box, whatever the code.
  if (settings_.GetInt(PolicyKey::UiMode) == 2) return false;
  return ErrorShowsBox(code);
}

uint32_t CErrorReporter::ExitCode() {
  const uint32_t exitCode = settings_.GetInt(PolicyKey::SetExitCode) != 0 ? lastErrorCode_ : 0;
  log_.LogInfo(u"Romwright terminates. Exit code = %d.", static_cast<int32_t>(exitCode));
  return exitCode;
}

}  // namespace romwright
