// The password dialog's procedure on its own: what it does at initialisation with the lock flags
// the process already holds, and which filter the edit field's keys go through in each mode.
#include "romwright/dialogs/password_dialog_procedure.h"

#include <gtest/gtest.h>

#include "password_harness.h"

namespace romwright::dialogs_test {
namespace {

using platform::EditMessage;
using platform::FilterAction;
using platform::FilterResult;
using platform::KeyState;

intptr_t KeyBits(uint32_t scanCode, uint32_t repeat) { return static_cast<intptr_t>(scanCode << 16 | repeat); }

class PasswordDialogProcedureTest : public ::testing::Test, protected PasswordHarness {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Boot({{"supervisor", "a"}})); }

  CPasswordDialogProcedure Procedure(PasswordEntryMode mode) {
    return CPasswordDialogProcedure(state, *channel, core.resources, kTitle, mode);
  }

  PasswordCheckState state;
  FakePasswordWindow window;
};

TEST_F(PasswordDialogProcedureTest, InitialisationEndsAtOnceOnTheLocksTheModeCaresAbout) {
  struct Case {
    const char* name;
    PasswordEntryMode mode;
    bool supervisorLocked;
    bool userLocked;
    std::optional<intptr_t> ended;
  };
  const Case cases[] = {
      {"current, supervisor locked", PasswordEntryMode::Current, true, false, 311},
      {"current, both locked", PasswordEntryMode::Current, true, true, 311},
      {"current, user locked", PasswordEntryMode::Current, false, true, std::nullopt},
      {"legacy, both locked", PasswordEntryMode::Legacy, true, true, 312},
      {"legacy, supervisor locked", PasswordEntryMode::Legacy, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = {};
    state.supervisorLocked = c.supervisorLocked;
    state.userLocked = c.userLocked;
    window = FakePasswordWindow();
    CPasswordDialogProcedure procedure = Procedure(c.mode);
    procedure.OnInitDialog(window);
    EXPECT_EQ(window.ended, c.ended);
    EXPECT_EQ(window.caption, kTitle);
    EXPECT_EQ(window.editText, u"");
    // An ended dialog filters nothing and takes no focus.
    EXPECT_EQ(window.filteredWithImeDetached.has_value(), !c.ended);
    EXPECT_EQ(window.centred, !c.ended);
  }
}

// A German layout is active (layout flag). The key labelled Z sits where the US layout has Y
// (scan code 0x15): the BIOS sees "y", and so does the field, also with AltGr (Ctrl and Alt).
TEST_F(PasswordDialogProcedureTest, CurrentModeTypesTheTableCharacterOfTheKey) {
  state.layoutFlag = true;
  state.allowedCharacters.bytes.fill(0xFF);
  CPasswordDialogProcedure procedure = Procedure(PasswordEntryMode::Current);
  const EditMessage keyZ{platform::kWmKeyDown, 'Z', KeyBits(0x15, 1)};
  const FilterResult posted{FilterAction::PostCharacter, u'y', KeyBits(0x15, 0)};
  EXPECT_EQ(procedure.FilterEditMessage(keyZ, KeyState{}), posted);
  EXPECT_EQ(procedure.FilterEditMessage(keyZ, KeyState{.ctrl = true, .alt = true}), posted);
  // The posted character passes once, with its repeat count set to 1; the layout's own does not.
  EXPECT_EQ(procedure.FilterEditMessage({platform::kWmChar, u'y', KeyBits(0x15, 0)}, KeyState{}),
            (FilterResult{FilterAction::PassChanged, u'y', KeyBits(0x15, 1)}));
  EXPECT_EQ(procedure.FilterEditMessage({platform::kWmChar, u'z', KeyBits(0x15, 1)}, KeyState{}).action,
            FilterAction::Swallow);
  EXPECT_EQ(procedure.FilterEditMessage({platform::kWmPaste, 0, 0}, KeyState{}).action, FilterAction::Swallow);
}

TEST_F(PasswordDialogProcedureTest, LegacyModeEntersOneCharacterPerKeyAndRefusesShiftedDigits) {
  CPasswordDialogProcedure procedure = Procedure(PasswordEntryMode::Legacy);
  // Before initialisation the scan-code set is unknown: every key beeps.
  const EditMessage letterA{platform::kWmChar, u'a', KeyBits(0x1E, 1)};
  EXPECT_EQ(procedure.FilterEditMessage(letterA, KeyState{}).action, FilterAction::SwallowWithBeep);
  procedure.OnInitDialog(window);  // MF0308 answers 1 here: the built-in set
  EXPECT_EQ(procedure.FilterEditMessage(letterA, KeyState{}),
            (FilterResult{FilterAction::PassChanged, 0x1E + 32, KeyBits(0x1E, 1)}));
  EXPECT_EQ(procedure.FilterEditMessage({platform::kWmChar, u'!', KeyBits(0x02, 1)}, KeyState{.shift = true}).action,
            FilterAction::SwallowWithBeep);
  EXPECT_EQ(procedure.FilterEditMessage({platform::kWmChar, u'A', KeyBits(0x1E, 1)}, KeyState{.shift = true}),
            (FilterResult{FilterAction::PassChanged, 0x1E + 32, KeyBits(0x1E, 1)}));
}

}  // namespace
}  // namespace romwright::dialogs_test
