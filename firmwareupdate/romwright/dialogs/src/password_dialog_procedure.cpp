/*
 * Implements the password dialog's callbacks over the BIOS channel and the caller's
 * PasswordCheckState. On start, a recorded lock can end the dialog at once. Otherwise the dialog
 * picks the key filter by mode, fetches the legacy scan-code set if it is still unknown, and
 * limits the field to the length the BIOS reports. OK sends the text to MF030D in Current mode or
 * MF0307 in legacy mode and turns the status into right, wrong or locked. A right password ends
 * the dialog with 0, a wrong one offers retry or cancel, and a lock either ends the dialog or only
 * warns, depending on mode.
 */
#include "romwright/dialogs/password_dialog_procedure.h"

#include <array>
#include <vector>

#include "platform/win32_codes.h"
#include "romwright/core/error_codes.h"
#include "romwright/dialogs/password_key_filter.h"

namespace romwright {
namespace {

using MiscCommon::kSupervisorPasswordSelector;

// Statuses that mean locked: MF030D may answer either value, while the legacy check counts only 5.
constexpr uint8_t kStatusLocked = 5;
constexpr uint8_t kStatusLockedNow = 0x81;
// MB_OKCANCEL | MB_ICONWARNING
constexpr uint32_t kWarningBoxType = 0x31;
// Longer text is cut to 255 bytes so the zero terminator still fits in the legacy buffer.
constexpr size_t kLegacyBufferBytes = 256;
// The field stores each scan code plus this offset.
constexpr uint8_t kScanCodeOffset = 32;

}  // namespace

CPasswordDialogProcedure::CPasswordDialogProcedure(PasswordCheckState& state, MiscCommon::CMiscCommon& channel,
                                                   platform::Resources& resources, std::u16string title,
                                                   PasswordEntryMode mode)
    : state_(state), channel_(channel), resources_(resources), title_(std::move(title)), mode_(mode) {}

void CPasswordDialogProcedure::OnInitDialog(platform::PasswordDialogWindow& window) {
  window.SetEditText(u"");
  window.SetCaption(title_);
  // In Current mode a supervisor lock alone ends the dialog with 311. In legacy mode the dialog
  // ends only when the user password is locked too, with 312; otherwise it opens.
  if (state_.supervisorLocked) {
    if (mode_ == PasswordEntryMode::Current) return window.EndDialog(kErrorSupervisorPasswordLocked);
    if (state_.userLocked) return window.EndDialog(kErrorPasswordsLocked);
  }
  if (mode_ == PasswordEntryMode::Current) {
    window.FilterEditField(true);
  } else {
    // The set is stored in the shared state, so it is fetched only the first time a legacy dialog
    // opens.
    if (!state_.allowedScanCodes) FetchScanCodeSet();
    window.FilterEditField(false);
  }
  // MF0304 is asked again at every start; a failure gives the limit of 7.
  window.LimitEditText(MaximumPasswordLength());
  window.FocusEditField();
  window.CenterOnWorkArea();
}

void CPasswordDialogProcedure::OnShowPasswordClicked(platform::PasswordDialogWindow& window, bool checked) {
  const char16_t current = window.PasswordChar();
  // Saves the mask character only while one is set, so turning "Show password" off brings back the
  // field's own character.
  if (current != 0) state_.savedPasswordChar = current;
  window.SetPasswordChar(checked ? 0 : state_.savedPasswordChar);
  window.FocusEditField();
}

void CPasswordDialogProcedure::OnOk(platform::PasswordDialogWindow& window, std::string_view text) {
  // For example, 300 typed bytes are cut to the first 255.
  if (text.size() > kLegacyBufferBytes - 1) text = text.substr(0, kLegacyBufferBytes - 1);
  const Verdict verdict = mode_ == PasswordEntryMode::Current ? CheckCurrent(text) : CheckLegacy(text);
  switch (verdict) {
    case Verdict::Right:
      return window.EndDialog(0);
    case Verdict::Locked:
      return Locked(window);
    case Verdict::Wrong:
      return WrongPassword(window);
  }
}

void CPasswordDialogProcedure::OnCancel(platform::PasswordDialogWindow& window) {
  window.EndDialog(kErrorPasswordCanceled);
}

platform::FilterResult CPasswordDialogProcedure::FilterEditMessage(const platform::EditMessage& message,
                                                                   const platform::KeyState& keys) {
  if (mode_ == PasswordEntryMode::Current) {
    // The filter context is copied from the shared state on every message, so changes to it take
    // effect at once.
    return FilterKey(message, keys, {state_.layoutFlag, state_.characterMode, state_.allowedCharacters});
  }
  // Null while the scan-code set is unknown.
  return FilterScanCode(message, keys, state_.allowedScanCodes ? &*state_.allowedScanCodes : nullptr);
}

CPasswordDialogProcedure::Verdict CPasswordDialogProcedure::CheckCurrent(std::string_view text) {
  // The text is sent with a trailing zero byte.
  std::vector<uint8_t> terminated(text.begin(), text.end());
  terminated.push_back(0);
  uint8_t status = 0;
  // A failed call counts as a wrong password, so the user may try again.
  if (channel_.MF030D(kSupervisorPasswordSelector, kSupervisorPasswordSelector, terminated, status) !=
      MiscCommon::MISC_SUCCESS) {
    return Verdict::Wrong;
  }
  if (status == 0) {
    uint8_t unlockStatus = 0;
    // After a right password MF030F is sent, and its status is not examined.
    channel_.MF030F(kSupervisorPasswordSelector, kSupervisorPasswordSelector, unlockStatus);
    return Verdict::Right;
  }
  return status == kStatusLocked || status == kStatusLockedNow ? Verdict::Locked : Verdict::Wrong;
}

CPasswordDialogProcedure::Verdict CPasswordDialogProcedure::CheckLegacy(std::string_view text) {
  // The field holds each key's scan code plus 32.
  std::array<uint8_t, kLegacyBufferBytes> scanCodes{};
  for (size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<uint8_t>(text[i]);
    // A field character of 34 gives scan code 2; codes of 32 or less are passed through unchanged.
    scanCodes[i] = code > kScanCodeOffset ? static_cast<uint8_t>(code - kScanCodeOffset) : code;
  }
  uint8_t status = 0;
  // The zero-initialized array provides the terminator. Text is at most 255 bytes, so the span of
  // text plus one byte stays inside the 256-byte array.
  const std::span<const uint8_t> terminated(scanCodes.data(), text.size() + 1);
  if (channel_.MF0307(kSupervisorPasswordSelector, terminated, status) != MiscCommon::MISC_SUCCESS) {
    return Verdict::Wrong;
  }
  if (status == 0) return Verdict::Right;
  return status == kStatusLocked ? Verdict::Locked : Verdict::Wrong;
}

void CPasswordDialogProcedure::WrongPassword(platform::PasswordDialogWindow& window) {
  // Cancel ends the dialog with kErrorPasswordCanceled; OK leaves it open for another try.
  if (window.MessageBox(resources_.LoadString(kStringWrongPassword), title_, kWarningBoxType) == platform::kIdCancel) {
    window.EndDialog(kErrorPasswordCanceled);
  }
}

void CPasswordDialogProcedure::Locked(platform::PasswordDialogWindow& window) {
  // The lock is recorded in the shared state, so later dialogs see it when they start.
  state_.supervisorLocked = true;
  if (state_.userLocked) return window.EndDialog(kErrorPasswordsLocked);
  // A lock in Current mode ends the dialog with 311 unless the user password is also locked.
  if (mode_ == PasswordEntryMode::Current) return window.EndDialog(kErrorSupervisorPasswordLocked);
  // A legacy BIOS ends nothing on a lock: the user is told and may try again.
  window.MessageBox(resources_.LoadString(kStringPasswordLocked), title_, kWarningBoxType);
}

uint32_t CPasswordDialogProcedure::MaximumPasswordLength() {
  uint8_t status = 0;
  MiscCommon::PasswordInformationReply information;
  if (channel_.MF0304(status, information) != MiscCommon::MISC_SUCCESS || status != 0) return kDefaultPasswordLength;
  // The limit is taken as the BIOS reports it.
  return information.maximumLength;
}

void CPasswordDialogProcedure::FetchScanCodeSet() {
  uint8_t status = 0;
  MiscCommon::ScanCodeSet scanCodes{};
  if (channel_.MF0308(status, scanCodes) == MiscCommon::MISC_SUCCESS && status == 0) {
    state_.allowedScanCodes = CodeSet128{scanCodes};
  } else {
    // If MF0308 fails, the built-in set is used, and it still counts as fetched.
    state_.allowedScanCodes = kDefaultScanCodeSet;
  }
}

}  // namespace romwright
