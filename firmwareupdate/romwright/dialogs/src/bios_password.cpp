/*
 * Runs the BIOS supervisor password check. It first notes a keyboard layout that is neither
 * English nor Japanese, then asks MF030B for the password state. A failed call, a nonzero status
 * or a reply about another selector sends the check down the legacy path, which uses MF0304 for
 * the record size and MF0305 for the record. Both paths return 0 when no password is set and 310
 * when one is set but no dialog may be shown; otherwise they return the result of the password
 * dialog, whose procedure shares state_ with this object. Failures on the legacy path write a
 * trace line with this module's path and a line number.
 */
#include "romwright/dialogs/bios_password.h"

#include <new>
#include <vector>

#include "romwright/core/error_codes.h"

namespace romwright {
namespace {

using MiscCommon::kSupervisorPasswordSelector;

// MF0305's status when no supervisor password is set.
constexpr uint8_t kStatusNoPassword = 2;
// Values of SupervisorState and UserState in the MF030B reply.
constexpr uint8_t kStateLocked = 3;
constexpr uint8_t kStateSet = 2;
constexpr uint16_t kUserPasswordSelector = 0;
// Size of the buffer handed to MF0120.
constexpr size_t kCharacterTableBytes = 8192;
// Language identifiers compared with the low byte of the layout handle.
constexpr uintptr_t kLanguageEnglish = 0x09;
constexpr uintptr_t kLanguageJapanese = 0x11;

// Source lines the trace names for each failure of the legacy path.
constexpr uint32_t kTraceInformationFailed = 763;
constexpr uint32_t kTraceOutOfMemory = 769;
constexpr uint32_t kTraceRecordFailed = 777;

// The dialog port's result when the dialog could not be shown.
constexpr intptr_t kDialogNotShown = -1;

}  // namespace

CBiosPassword::CBiosPassword(MiscCommon::CMiscCommon& channel, const DialogContext& context)
    : channel_(channel), context_(context) {}

uint32_t CBiosPassword::CheckSupervisorPassword(platform::WindowHandle owner, bool interactive) {
  // Only ever sets layoutFlag, so once a foreign layout is seen, the flag stays for the process.
  ReadKeyboardLayout();
  uint8_t status = 0;
  MiscCommon::PasswordStateReply reply;
  if (channel_.MF030B(status, reply) != MiscCommon::MISC_SUCCESS || status != 0 ||
      reply.selector != kSupervisorPasswordSelector) {
    return CheckLegacy(owner, interactive);
  }
  return CheckCurrent(owner, interactive, reply);
}

void CBiosPassword::ReadKeyboardLayout() {
  const uintptr_t layout = context_.windowing.KeyboardLayout();
  // A layout of 0 leaves the flag as it was. For 0x04090409, the low byte 0x09 counts as English;
  // for 0x04070407, the low byte 0x07 sets the flag.
  if (layout == 0) return;
  const uintptr_t language = layout & 0xFF;
  if (language != kLanguageEnglish && language != kLanguageJapanese) state_.layoutFlag = true;
}

uint32_t CBiosPassword::CheckLegacy(platform::WindowHandle owner, bool interactive) {
  // Set before any BIOS call, so the state shows the legacy path even when this check fails early.
  state_.legacyMode = true;
  uint8_t status = 0;
  MiscCommon::PasswordInformationReply information;
  if (channel_.MF0304(status, information) != MiscCommon::MISC_SUCCESS || status != 0) {
    return Trace(kTraceInformationFailed, kErrorUnexpected);
  }
  uint32_t result = MiscCommon::MISC_SUCCESS;
  {
    std::vector<uint8_t> record;
    try {
      record.resize(information.recordSize);
    } catch (const std::bad_alloc&) {
      return Trace(kTraceOutOfMemory, kErrorPasswordOutOfMemory);
    }
    // The inner block frees the record before any dialog opens.
    result = channel_.MF0305(kSupervisorPasswordSelector, record, status);
  }
  if (result != MiscCommon::MISC_SUCCESS) return Trace(kTraceRecordFailed, kErrorUnexpected);
  // Status 2 means there is no password: the check returns 0 with no trace.
  if (status == kStatusNoPassword) return 0;
  if (status != 0) return Trace(kTraceRecordFailed, kErrorUnexpected);
  if (!interactive) {
    context_.log.LogDetail(u"Failed because BIOS Supervisor Password is set in non-interactive mode");
    return kErrorPasswordNonInteractive;
  }
  const uint32_t dialogResult = ShowDialog(owner, platform::kPasswordByScanCodesDialogId, PasswordEntryMode::Legacy);
  if (dialogResult != 0) context_.log.LogDetail(u"Supervisor Password check failed.");
  return dialogResult;
}

uint32_t CBiosPassword::CheckCurrent(platform::WindowHandle owner, bool interactive,
                                     const MiscCommon::PasswordStateReply& reply) {
  const uint8_t supervisor = reply.SupervisorState();
  const uint8_t user = reply.UserState();
  // With no supervisor password, the check ends before state_ takes anything from the reply.
  if (supervisor == 0) return 0;
  state_.allowedCharacters = CodeSet128{reply.allowedCharacters};
  state_.allowedCharacters.bytes[0] &= 0xFE;  // code 0 is never a character
  std::vector<uint8_t> characterTable(kCharacterTableBytes);
  uint8_t status = 0;
  MiscCommon::CharacterTableReply table;
  // Character mode holds only when MF0120 succeeds and returns status 0; it then picks the
  // character dialog.
  state_.characterMode = channel_.MF0120(characterTable, status, table) == MiscCommon::MISC_SUCCESS && status == 0;
  state_.legacyMode = false;
  // The lock flags are only ever set here, never cleared.
  if (supervisor == kStateLocked) state_.supervisorLocked = true;
  if (user == kStateLocked) state_.userLocked = true;
  // Each password in state 2 gets an MF030F call with its own selector; the status of that call is
  // not examined.
  if (supervisor == kStateSet) channel_.MF030F(kSupervisorPasswordSelector, kSupervisorPasswordSelector, status);
  if (user == kStateSet) channel_.MF030F(kSupervisorPasswordSelector, kUserPasswordSelector, status);
  // The refusal comes after state_ is filled, so the state is complete even without a dialog.
  if (!interactive) {
    context_.log.LogDetail(u"Failed because BIOS Supervisor Password is set in non-interactive mode");
    return kErrorPasswordNonInteractive;
  }
  const uint32_t dialogId =
      state_.characterMode ? platform::kPasswordByCharactersDialogId : platform::kPasswordByScanCodesDialogId;
  // Either dialog runs in Current mode, so OK checks the password with MF030D.
  return ShowDialog(owner, dialogId, PasswordEntryMode::Current);
}

uint32_t CBiosPassword::ShowDialog(platform::WindowHandle owner, uint32_t dialogId, PasswordEntryMode mode) {
  // The procedure refers to state_, so any lock, saved password character or scan-code set it
  // records stays after the dialog closes.
  CPasswordDialogProcedure procedure(state_, channel_, context_.resources, context_.title, mode);
  const intptr_t result = context_.dialogs.ShowPasswordDialog(owner, dialogId, procedure);
  // A dialog that could not be shown checked nothing.
  if (result == kDialogNotShown) return kErrorUnexpected;
  // Any other result, such as 0 or 311, becomes the check's own result.
  return static_cast<uint32_t>(result);
}

uint32_t CBiosPassword::Trace(uint32_t line, uint32_t code) {
  // Writes, for example, "Trace Info:  <module path>(777)" at detail level.
  context_.log.LogAt(CLog::kDetailLevel, u"%s %s(%u)", u"Trace Info: ", kPasswordModulePath, line);
  return code;
}

}  // namespace romwright
