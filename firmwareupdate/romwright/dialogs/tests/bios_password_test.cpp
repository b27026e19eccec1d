// The supervisor password check against the simulated BIOS, with the password dialogs run by
// their procedure and the user's actions scripted.
#include <gtest/gtest.h>

#include "base/text.h"
#include "password_harness.h"
#include "romwright/dialogs/password_key_filter.h"

namespace romwright::dialogs_test {
namespace {

using nlohmann::json;
using simulator::bios::PasswordCall;
namespace bios = simulator::bios;

// These are the answers a scripted warning box gives; the fake answers 1 once its queue is empty.
constexpr int kBoxOk = 1;
constexpr int kBoxCancel = 2;
// This is the box type every password warning in these tests is expected to carry.
constexpr uint32_t kWarningOkCancel = 0x31;

// The legacy field's text for a password typed on the keyboard: each key's scan code plus 32.
std::string LegacyField(std::initializer_list<uint8_t> scanCodes) {
  std::string text;
  // Mirrors FilterScanCode: the keys 0x1E and 0x30 give the characters 0x3E and 0x50, and the
  // tests expect the BIOS to receive 0x1E and 0x30 again.
  for (uint8_t code : scanCodes) text.push_back(static_cast<char>(code + 32));
  return text;
}

// Boots the simulated BIOS through PasswordHarness and runs the check against the fake dialogs;
// every case boots again, so no state carries over between cases.
class BiosPasswordTest : public ::testing::Test, protected PasswordHarness {
 protected:
  uint32_t Check(bool interactive = true) { return password().CheckSupervisorPassword(kOwner, interactive); }
  std::string TraceLine(uint32_t line) {
    // This is the log line expected when a BIOS call in the password module fails, naming the
    // module and a fixed position for each call.
    return "Trace Info:  " + base::ToUtf8(kPasswordModulePath) + "(" + std::to_string(line) + ")";
  }
  bool LoggedUtf8(const std::string& line) { return Logged(base::FromUtf8(line)); }
};

TEST_F(BiosPasswordTest, NoPasswordShowsNothingOnEitherScheme) {
  // Runs once with no password in the current scheme and once in the legacy scheme; the scheme is
  // recorded even when nothing is set.
  for (const json& passwords : {json(nullptr), json{{"legacy", true}}}) {
    ASSERT_NO_FATAL_FAILURE(Boot(passwords));
    EXPECT_EQ(Check(), 0u) << passwords.dump();
    EXPECT_TRUE(dialogs.passwordDialogs.empty());
    EXPECT_EQ(password().state().legacyMode, passwords.contains("legacy"));
  }
}

TEST_F(BiosPasswordTest, NonInteractiveWithAPasswordFailsWith310AndShowsNothing) {
  for (const json& passwords : {json{{"supervisor", "secret"}}, json{{"legacy", true}, {"supervisor", "secret"}}}) {
    ASSERT_NO_FATAL_FAILURE(Boot(passwords));
    // The 310 comes before any dialog, so a set password in either scheme ends an unattended run.
    EXPECT_EQ(Check(false), 310u) << passwords.dump();
    EXPECT_TRUE(dialogs.passwordDialogs.empty());
    EXPECT_TRUE(Logged(u"Failed because BIOS Supervisor Password is set in non-interactive mode"));
  }
}

TEST_F(BiosPasswordTest, TheRightPasswordIsCheckedAndUnlocked) {
  ASSERT_NO_FATAL_FAILURE(Boot({{"supervisor", "Se cret!"}, {"user", "u"}}));
  dialogs.actions = {Enter("Se cret!")};
  EXPECT_EQ(Check(), 0u);
  EXPECT_EQ(dialogs.passwordDialogs, std::vector<uint32_t>{802});  // the BIOS answers MF0120
  EXPECT_EQ(dialogs.owners.back(), kOwner);
  const FakePasswordWindow& window = dialogs.window;
  EXPECT_EQ(window.caption, kTitle);
  // The field starts empty and is filtered with the input method detached; its limit is 12 here,
  // while maximumLength 20 gives 20 and a failing MF0304 gives 7.
  EXPECT_EQ(window.editText, u"");
  EXPECT_EQ(window.filteredWithImeDetached, true);
  EXPECT_EQ(window.textLimit, 12u);
  EXPECT_GE(window.focused, 1);
  EXPECT_TRUE(window.centred);
  // Dialog 802 goes with character mode; dialog 801 in the next test goes with key mode.
  EXPECT_TRUE(password().state().characterMode);

  // Set passwords are unlocked first (supervisor, then user), the check is followed by an unlock.
  const std::vector<PasswordCall> calls = PasswordCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(std::tie(calls[0].function, calls[0].word10, calls[0].word12), std::make_tuple(bios::kMF030F, 0x8000, 0x8000));
  EXPECT_EQ(std::tie(calls[1].function, calls[1].word10, calls[1].word12), std::make_tuple(bios::kMF030F, 0x8000, 0));
  EXPECT_EQ(calls[2].function, bios::kMF030D);
  // The password is sent as its plain 8-bit characters, the space included.
  EXPECT_EQ(calls[2].text, std::vector<uint8_t>({'S', 'e', ' ', 'c', 'r', 'e', 't', '!'}));
  EXPECT_EQ(std::tie(calls[3].function, calls[3].word12), std::make_tuple(bios::kMF030F, 0x8000));
}

TEST_F(BiosPasswordTest, WithoutCharacterModeTheKeysDialogRunsInCurrentMode) {
  // With characterMode false and maximumLength 20, the check shows dialog 801, runs in key mode
  // and limits the field to 20 characters.
  ASSERT_NO_FATAL_FAILURE(Boot({{"supervisor", "abc"}, {"characterMode", false}, {"maximumLength", 20}}));
  dialogs.actions = {Enter("abc")};
  EXPECT_EQ(Check(), 0u);
  EXPECT_EQ(dialogs.passwordDialogs, std::vector<uint32_t>{801});
  EXPECT_EQ(dialogs.window.filteredWithImeDetached, true);
  EXPECT_EQ(dialogs.window.textLimit, 20u);
  EXPECT_FALSE(password().state().characterMode);
  EXPECT_FALSE(password().state().legacyMode);
}

TEST_F(BiosPasswordTest, WrongPasswordAsksAgainUntilRightOrCanceled) {
  struct Case {
    const char* name;
    std::deque<UserAction> actions;
    std::deque<int> boxAnswers;
    uint32_t expected;
    size_t boxes;
  };
  // With lockAfter 0, a wrong try is answered with a warning rather than a lock in each case
  // below.
  const Case cases[] = {
      {"Cancel in the warning box", {Enter("wrong")}, {kBoxCancel}, 313, 1},
      {"OK, then the right one", {Enter("wrong"), Enter("abc")}, {kBoxOk}, 0, 1},
      {"OK, then Cancel in the dialog", {Enter("wrong"), kCancel}, {kBoxOk}, 313, 1},
      {"Cancel at once", {kCancel}, {}, 313, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Boot({{"supervisor", "abc"}, {"lockAfter", 0}}));
    dialogs.actions = c.actions;
    dialogs.boxAnswers = c.boxAnswers;
    EXPECT_EQ(Check(), c.expected);
    // A run that left the dialog waiting for input would set actionsRanOut, so each case must end
    // the dialog itself.
    EXPECT_FALSE(dialogs.actionsRanOut);
    // The box count also shows that no warning appears when Cancel is pressed before any try.
    ASSERT_EQ(dialogs.window.boxes.size(), c.boxes);
    for (const RecordedBox& box : dialogs.window.boxes) {
      EXPECT_EQ(box.text, u"[116 wrong password]");
      EXPECT_EQ(box.caption, kTitle);
      EXPECT_EQ(box.type, kWarningOkCancel);
    }
  }
}

TEST_F(BiosPasswordTest, CurrentModeLocksEndTheDialog) {
  struct Case {
    const char* name;
    json passwords;
    std::deque<UserAction> actions;
    uint32_t expected;
  };
  // In the current scheme a lock ends the dialog with 311, or with 312 when the supervisor lock
  // follows two wrong tries while the user password is already locked.
  const Case cases[] = {
      {"already locked", {{"supervisor", "a"}, {"supervisorLocked", true}}, {}, 311},
      {"already locked, the user password too", {{"supervisor", "a"}, {"supervisorLocked", true}, {"userLocked", true}}, {}, 311},
      {"locked by a wrong try (status 5)", {{"supervisor", "a"}, {"lockAfter", 1}}, {Enter("b")}, 311},
      {"locked by a wrong try (status 0x81)", {{"supervisor", "a"}, {"lockAfter", 1}, {"lockStatus", "0x81"}}, {Enter("b")}, 311},
      {"locked by a wrong try while the user password is locked",
       {{"supervisor", "a"}, {"user", "u"}, {"userLocked", true}, {"lockAfter", 2}},
       {Enter("b"), Enter("c")},
       312},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Boot(c.passwords));
    dialogs.actions = c.actions;
    EXPECT_EQ(Check(), c.expected);
    // No dialog is left waiting after a lock, even when no actions are scripted.
    EXPECT_FALSE(dialogs.actionsRanOut);
    EXPECT_TRUE(password().state().supervisorLocked);
  }
}

TEST_F(BiosPasswordTest, LegacyPasswordIsSentAsScanCodes) {
  // The profile's scanCodes entry becomes the allowed set, in which each code sets one bit of a
  // 16-byte set.
  ASSERT_NO_FATAL_FAILURE(Boot({{"legacy", true}, {"supervisor", "Ab1"}, {"scanCodes", {"0x02", "0x1E", "0x30"}}}));
  dialogs.actions = {Enter(LegacyField({0x1E, 0x30, 0x02}))};
  EXPECT_EQ(Check(), 0u);
  EXPECT_EQ(dialogs.passwordDialogs, std::vector<uint32_t>{801});
  // The legacy field is filtered without detaching the input method.
  EXPECT_EQ(dialogs.window.filteredWithImeDetached, false);
  EXPECT_TRUE(password().state().legacyMode);
  ASSERT_TRUE(password().state().allowedScanCodes);
  // Bit n of byte k stands for scan code 8k+n: 0x02 sets bit 2 of byte 0 (0x04), 0x1E (30) sets
  // bit 6 of byte 3 (0x40), and 0x30 (48) sets bit 0 of byte 6 (0x01).
  EXPECT_EQ(password().state().allowedScanCodes->bytes,
            (std::array<uint8_t, 16>{0x04, 0, 0, 0x40, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const std::vector<PasswordCall> calls = PasswordCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].function, bios::kMF0307);
  // A single MF0307 call carries the scan codes in the order they were typed, not in the allowed
  // set's order.
  EXPECT_EQ(calls[0].text, std::vector<uint8_t>({0x1E, 0x30, 0x02}));
}

TEST_F(BiosPasswordTest, LegacyScanCodeSetFallsBackToTheBuiltInOne) {
  ASSERT_NO_FATAL_FAILURE(Boot({{"legacy", true}, {"supervisor", "a"}}));  // MF0308 answers 1
  dialogs.actions = {kCancel};
  EXPECT_EQ(Check(), 313u);
  ASSERT_TRUE(password().state().allowedScanCodes);
  // With no scan codes from the BIOS the built-in set is used, and cancelling logs the failed
  // check and returns 313.
  EXPECT_EQ(password().state().allowedScanCodes->bytes, kDefaultScanCodeSet.bytes);
  EXPECT_TRUE(Logged(u"Supervisor Password check failed."));
}

TEST_F(BiosPasswordTest, LegacyLockWarnsAndKeepsTheDialogOpen) {
  ASSERT_NO_FATAL_FAILURE(Boot({{"legacy", true}, {"supervisor", "a"}, {"lockAfter", 1}}));
  // Both wrong tries come before Cancel, because a lock in the legacy scheme warns but leaves the
  // dialog open, unlike in the current scheme.
  dialogs.actions = {Enter(LegacyField({0x30})), Enter(LegacyField({0x1E})), kCancel};
  EXPECT_EQ(Check(), 313u);
  EXPECT_FALSE(dialogs.actionsRanOut);
  ASSERT_EQ(dialogs.window.boxes.size(), 2u);  // both tries answered "locked"
  EXPECT_EQ(dialogs.window.boxes[0].text, u"[145 locked]");
  EXPECT_EQ(dialogs.window.boxes[0].type, kWarningOkCancel);
  EXPECT_TRUE(password().state().supervisorLocked);
}

TEST_F(BiosPasswordTest, LegacyFailuresAreTracedWithTheirLine) {
  struct Case {
    const char* name;
    json statuses;
    uint16_t failingCall;
    uint32_t line;
  };
  // Each call fails either through a nonzero status or through the call itself failing; both give
  // 9999 and the same trace position before any dialog is shown.
  const Case cases[] = {
      {"MF0304 status", {{"0x0304", 1}}, 0, 763},
      {"MF0304 call", nullptr, 0x0304, 763},
      {"MF0305 call", nullptr, 0x0305, 777},
      {"MF0305 status", {{"0x0305", 3}}, 0, 777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Boot({{"legacy", true}, {"supervisor", "a"}}, c.statuses));
    if (c.failingCall != 0) FailCallOf(c.failingCall);
    EXPECT_EQ(Check(), 9999u);
    EXPECT_TRUE(LoggedUtf8(TraceLine(c.line)));
    EXPECT_TRUE(dialogs.passwordDialogs.empty());
  }
}

TEST_F(BiosPasswordTest, AFailingStateReadTakesTheLegacyPath) {
  ASSERT_NO_FATAL_FAILURE(Boot({{"supervisor", "a"}}));
  FailCallOf(0x030B);
  // The BIOS still has MF0305: a set password on the legacy path, non-interactive.
  EXPECT_EQ(Check(false), 310u);
  EXPECT_TRUE(password().state().legacyMode);
}

TEST_F(BiosPasswordTest, TextLimitIsSevenWhenTheBiosDoesNotSay) {
  // In the current scheme a failing MF0304 only drops the limit to 7, while in the legacy scheme
  // the same status ends the check with 9999.
  ASSERT_NO_FATAL_FAILURE(Boot({{"supervisor", "a"}}, {{"0x0304", 1}}));
  dialogs.actions = {kCancel};
  EXPECT_EQ(Check(), 313u);
  EXPECT_EQ(dialogs.window.textLimit, 7u);
}

TEST_F(BiosPasswordTest, ShowPasswordTogglesThePasswordCharacter) {
  ASSERT_NO_FATAL_FAILURE(Boot({{"supervisor", "a"}}));
  // Showing the password sets the password character to 0 and saves '*' in the state, and hiding
  // it restores '*'.
  dialogs.actions = {{UserAction::ShowPassword, {}}, Enter("a")};
  EXPECT_EQ(Check(), 0u);
  EXPECT_EQ(dialogs.window.passwordChar, 0);
  EXPECT_EQ(password().state().savedPasswordChar, u'*');
  ASSERT_NO_FATAL_FAILURE(Boot({{"supervisor", "a"}}));
  dialogs.actions = {{UserAction::ShowPassword, {}}, {UserAction::HidePassword, {}}, Enter("a")};
  EXPECT_EQ(Check(), 0u);
  EXPECT_EQ(dialogs.window.passwordChar, u'*');
  // Focus goes to the field at start and again after each toggle, so two toggles give at least
  // three.
  EXPECT_GE(dialogs.window.focused, 3);
}

TEST_F(BiosPasswordTest, KeyboardLayoutSetsTheLayoutFlag) {
  // Of these layout values only the third sets the flag that FilterKeyDown uses to treat Ctrl with
  // Alt as typing; the flag is recorded even though no password is set and the check returns 0.
  const struct {
    uintptr_t layout;
    bool flag;
  } cases[] = {{0x04090409, false}, {0x04110411, false}, {0x04070407, true}, {0, false}};
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    windowing.layout = c.layout;
    EXPECT_EQ(Check(), 0u);
    EXPECT_EQ(password().state().layoutFlag, c.flag) << std::hex << c.layout;
  }
}

}  // namespace
}  // namespace romwright::dialogs_test
