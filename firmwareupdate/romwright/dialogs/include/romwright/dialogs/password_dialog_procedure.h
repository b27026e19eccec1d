// The password dialogs' procedure (801 and 802), free of any window: it checks the typed password
// with the BIOS, handles a wrong password and a lock, and filters the edit field's keys by mode.
// The platform's dialog runs it (platform/update_dialogs.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "misccommon/misc_common.h"
#include "platform/resources.h"
#include "platform/update_dialogs.h"
#include "romwright/dialogs/password_check_state.h"

namespace romwright {

// The dialog's creation parameter: how the BIOS takes the password.
enum class PasswordEntryMode : uint32_t {
  Legacy = 0,   // as scan codes, checked with MF0307
  Current = 1,  // checked with MF030D
};

// Dialog results besides 0 (the right password).
inline constexpr uint32_t kErrorSupervisorPasswordLocked = 311;
inline constexpr uint32_t kErrorPasswordsLocked = 312;

// The string shown for a wrong password, and for a lock in legacy mode.
inline constexpr uint32_t kStringWrongPassword = 116;
inline constexpr uint32_t kStringPasswordLocked = 145;

// The field's text limit when the BIOS does not report one.
inline constexpr uint32_t kDefaultPasswordLength = 7;

class CPasswordDialogProcedure final : public platform::PasswordDialogProcedure {
 public:
  CPasswordDialogProcedure(PasswordCheckState& state, MiscCommon::CMiscCommon& channel,
                           platform::Resources& resources, std::u16string title, PasswordEntryMode mode);

  void OnInitDialog(platform::PasswordDialogWindow& window) override;
  void OnShowPasswordClicked(platform::PasswordDialogWindow& window, bool checked) override;
  void OnOk(platform::PasswordDialogWindow& window, std::string_view text) override;
  void OnCancel(platform::PasswordDialogWindow& window) override;
  platform::FilterResult FilterEditMessage(const platform::EditMessage& message,
                                           const platform::KeyState& keys) override;

 private:
  // The BIOS's verdict on the typed text.
  enum class Verdict { Right, Wrong, Locked };

  Verdict CheckCurrent(std::string_view text);
  Verdict CheckLegacy(std::string_view text);
  void WrongPassword(platform::PasswordDialogWindow& window);
  void Locked(platform::PasswordDialogWindow& window);
  uint32_t MaximumPasswordLength();
  void FetchScanCodeSet();

  PasswordCheckState& state_;
  MiscCommon::CMiscCommon& channel_;
  platform::Resources& resources_;
  std::u16string title_;
  PasswordEntryMode mode_;
};

}  // namespace romwright
