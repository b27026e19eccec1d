// Dialog 800 and the final question, by the settings that shape them and the user's answer.
#include "romwright/dialogs/confirmation.h"

#include <gtest/gtest.h>

#include "password_harness.h"

namespace romwright::dialogs_test {
namespace {

// Uses the harness's settings, fake dialogs and fake UI to drive ConfirmUpdate and
// ConfirmInstructions directly.
class ConfirmationTest : public ::testing::Test, protected PasswordHarness {};

TEST_F(ConfirmationTest, ConfirmUpdateShowsBothVersionsAndTheQuestion) {
  struct Case {
    uint32_t uiDisplayEcMessage;
    intptr_t result;
    uint32_t expected;
    std::u16string question;
  };
  // Dialog result 1 confirms with 0, while 2 or -1 refuse with 102; UiDisplayEcMessage 1 swaps the
  // first part of the question.
  const Case cases[] = {
      {0, 1, 0, u"[121 BIOS][113 start now?]"},
      {1, 1, 0, u"[112 BIOS and EC][113 start now?]"},
      {0, 2, 102, u"[121 BIOS][113 start now?]"},
      {0, -1, 102, u"[121 BIOS][113 start now?]"},  // the dialog could not be shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    settings->SetInt(PolicyKey::UiDisplayEcMessage, c.uiDisplayEcMessage);
    dialogs.confirmations.clear();
    dialogs.confirmationResult = c.result;
    EXPECT_EQ(ConfirmUpdate(Context(), u"V1.00L10 M00-0000", u"V1.00L11"), c.expected);
    ASSERT_EQ(dialogs.confirmations.size(), 1u);
    const platform::ConfirmationContent& shown = dialogs.confirmations[0];
    EXPECT_EQ(shown.caption, kTitle);
    EXPECT_EQ(shown.currentVersion, u"V1.00L10 M00-0000");
    EXPECT_EQ(shown.updatedVersion, u"V1.00L11");
    EXPECT_EQ(shown.question, c.question);
    EXPECT_EQ(dialogs.owners.back(), kOwner);
  }
}

TEST_F(ConfirmationTest, ConfirmInstructionsNamesThePowerTheSettingsRequire) {
  struct Case {
    uint32_t requirement;
    int answer;
    uint32_t expected;
    std::u16string powerLine;
  };
  // RequiresACAndBattery 1 and 4 name AC and battery, 2 names the battery only and 3 AC only,
  // while 0 and 5 leave the power line out; answer 6 proceeds with 0, and 7 or 0 refuse with 102.
  const Case cases[] = {
      {1, 6, 0, u"[110 AC and battery]"}, {2, 6, 0, u"[135 battery]"}, {3, 6, 0, u"[140 AC]"},
      {4, 6, 0, u"[110 AC and battery]"}, {0, 6, 0, u""},             {5, 6, 0, u""},
      {1, 7, 102, u"[110 AC and battery]"}, {1, 0, 102, u"[110 AC and battery]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requirement);
    settings->SetInt(PolicyKey::RequiresACAndBattery, c.requirement);
    core.ui.boxes.clear();
    core.ui.answer = c.answer;
    EXPECT_EQ(ConfirmInstructions(Context()), c.expected);
    ASSERT_EQ(core.ui.boxes.size(), 1u);
    EXPECT_EQ(core.ui.boxes[0].text, u"[122 before you proceed]" + c.powerLine + u"[111 shut down?]");
    EXPECT_EQ(core.ui.boxes[0].caption, kTitle);
    // The box type and owner stay the same whatever the requirement is.
    EXPECT_EQ(core.ui.boxes[0].type, 0x40044u);
    EXPECT_EQ(core.ui.boxes[0].owner, kOwner);
  }
}

TEST_F(ConfirmationTest, UiModeSkipsBothQuestions) {
  // UiMode 1 makes both functions return 0 without showing anything, even though the answers set
  // here would refuse.
  settings->SetInt(PolicyKey::UiMode, 1);
  dialogs.confirmationResult = 2;
  core.ui.answer = 7;
  EXPECT_EQ(ConfirmUpdate(Context(), u"V1", u"V2"), 0u);
  EXPECT_EQ(ConfirmInstructions(Context()), 0u);
  EXPECT_TRUE(dialogs.confirmations.empty());
  EXPECT_TRUE(core.ui.boxes.empty());
}

}  // namespace
}  // namespace romwright::dialogs_test
