// Whether the supervisor password is asked for, by the settings and the BIOS's ability to keep
// the passwords.
#include "romwright/dialogs/supervisor_password_policy.h"

#include <gtest/gtest.h>

#include "password_harness.h"

namespace romwright::dialogs_test {
namespace {

// Update options whose availability a case chooses.
class FakeUpdateOptions : public CSecureUpdateSettings {
 public:
  bool keepsPasswords = false;
  // Only option 13 can be reported available, and only when the case sets keepsPasswords.
  bool IsOptionAvailable(uint32_t option) const override { return option == 13 && keepsPasswords; }
};

class SupervisorPasswordPolicyTest : public ::testing::Test, protected PasswordHarness {};

TEST_F(SupervisorPasswordPolicyTest, PreservedOrUncheckedPasswordsAreNotAskedFor) {
  struct Case {
    const char* name;
    uint32_t preserveNvram, preserveSetup, preservePassword, checkSvp, uiMode;
    bool keepsPasswords;
    uint32_t expected;
    std::u16string line;  // logged, when not empty
    bool asked;
  };
  const std::u16string kPreserved = u"Supervisor password check is skipped because it will be preserved.";
  const std::u16string kBySetting =
      u"Supervisor password check is skipped because it will be preserved by PreservePassword setting.";
  // Where a dialog is shown, the scripted Cancel decides the returned value. PreservePassword only
  // skips the check when the BIOS reports it can keep passwords. UiMode 1 fails instead of asking.
  const Case cases[] = {
      {"defaults: NVRAM preserved", 1, 0, 0, 1, 0, false, 0, kPreserved, false},
      {"setup preserved", 0, 1, 0, 1, 0, false, 0, kPreserved, false},
      {"passwords preserved", 0, 0, 1, 1, 0, true, 0, kBySetting, false},
      {"PreservePassword where the BIOS cannot", 0, 0, 1, 1, 0, false, 313, u"", true},
      {"CheckSVP 0", 0, 0, 0, 0, 0, false, 0, u"", false},
      {"checked", 0, 0, 0, 1, 0, false, 313, u"", true},
      {"checked, UiMode 1", 0, 0, 0, 1, 1, false, 310,
       u"Failed because BIOS Supervisor Password is set in non-interactive mode", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Boot per case gives a fresh machine with a supervisor password; the settings object
    // persists, so all five keys are set every time.
    ASSERT_NO_FATAL_FAILURE(Boot({{"supervisor", "secret"}}));
    settings->SetInt(PolicyKey::PreserveNVRAM, c.preserveNvram);
    settings->SetInt(PolicyKey::PreserveSetup, c.preserveSetup);
    settings->SetInt(PolicyKey::PreservePassword, c.preservePassword);
    settings->SetInt(PolicyKey::CheckSVP, c.checkSvp);
    settings->SetInt(PolicyKey::UiMode, c.uiMode);
    FakeUpdateOptions options;
    options.keepsPasswords = c.keepsPasswords;
    // Clears dialogs recorded by earlier cases and scripts a single Cancel for any password
    // dialog.
    dialogs.passwordDialogs.clear();
    dialogs.actions = {kCancel};
    EXPECT_EQ(CheckSupervisorPasswordPolicy(password(), options, *settings, core.log, kOwner), c.expected);
    // An empty line means no log check, not that nothing was logged.
    if (!c.line.empty()) EXPECT_TRUE(Logged(c.line));
    EXPECT_EQ(!dialogs.passwordDialogs.empty(), c.asked);
  }
}

}  // namespace
}  // namespace romwright::dialogs_test
