/*
 * Tests HostUpdateDialogs with a recording procedure and a fake user interface, reading each
 * profile from JSON. The procedure records OK texts, toggles and cancels, so each test can tell
 * which attempts and boxes reached it. Cases cover the confirmation's order of answers, scripted
 * and typed password attempts, boxes left to the user interface, and how each typed key reaches
 * the filter.
 */
#include "platform/host/host_update_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_user_interface.h"
#include "platform/win32_codes.h"
#include "simulator/simulated_machine/dialog_script_section.h"

namespace platform::host {
namespace {

const std::u16string kTitle = u"BIOS Update";

// A procedure that records what reaches it; OK with "right" ends the dialog with 0, any other
// text shows a box, whose Cancel ends it with 313.
class RecordingProcedure : public PasswordDialogProcedure {
 public:
  std::function<FilterResult(const EditMessage&, const KeyState&)> filter;
  std::vector<std::string> okTexts;
  std::vector<bool> toggles;
  // Passed to LimitEditText when the dialog starts; a test lowers it to see the field cut.
  uint32_t limit = 64;
  int cancels = 0;

  void OnInitDialog(PasswordDialogWindow& window) override {
    window.SetCaption(kTitle);
    window.LimitEditText(limit);
    // The field is filtered only when a test sets filter, so FilterEditMessage, which calls it, is
    // reached only then.
    if (filter) window.FilterEditField(true);
  }
  void OnShowPasswordClicked(PasswordDialogWindow&, bool checked) override { toggles.push_back(checked); }
  void OnOk(PasswordDialogWindow& window, std::string_view text) override {
    okTexts.emplace_back(text);
    if (text == "right") return window.EndDialog(0);
    // Only a Cancel on the box ends the dialog; an OK leaves it open for the next attempt.
    if (window.MessageBox(u"wrong", kTitle, 0x31) == kIdCancel) window.EndDialog(313);
  }
  void OnCancel(PasswordDialogWindow& window) override {
    ++cancels;
    window.EndDialog(313);
  }
  FilterResult FilterEditMessage(const EditMessage& message, const KeyState& keys) override {
    return filter(message, keys);
  }
};

class HostUpdateDialogsTest : public ::testing::Test {
 protected:
  // A profile that does not read fails the test; each call makes new dialogs over the shared fake,
  // transcript and procedure.
  std::unique_ptr<HostUpdateDialogs> Make(const char* machine, std::istream* terminal = nullptr) {
    simulator::DialogScriptSection script;
    std::string error;
    EXPECT_TRUE(simulator::ReadDialogScriptSection(nlohmann::json::parse(machine), script, error)) << error;
    return std::make_unique<HostUpdateDialogs>(script, ui, terminal, transcript);
  }

  fakes::FakeUserInterface ui;
  std::ostringstream transcript;
  RecordingProcedure procedure;
};

TEST_F(HostUpdateDialogsTest, ConfirmationIsAnsweredByScriptThenTerminalElseByTheDefaultButton) {
  const ConfirmationContent content{kTitle, u"V1.00L10", u"V1.00L11", u"Start update now?"};
  // The five cases: a scripted OK, a scripted 5 returned as it stands, a terminal that answers
  // maybe and then ok, no terminal taking the default OK, and a closed terminal cancelling.
  EXPECT_EQ(Make(R"({"dialogs": {"confirmUpdate": "ok"}})")->ShowConfirmation(1, content), kIdOk);
  EXPECT_EQ(Make(R"({"dialogs": {"confirmUpdate": 5}})")->ShowConfirmation(1, content), 5);
  std::istringstream terminal("maybe\nok\n");
  EXPECT_EQ(Make("{}", &terminal)->ShowConfirmation(1, content), kIdOk);
  EXPECT_EQ(Make("{}")->ShowConfirmation(1, content), kIdOk);
  std::istringstream ended("");
  EXPECT_EQ(Make("{}", &ended)->ShowConfirmation(1, content), kIdCancel);  // the terminal closed
  EXPECT_NE(transcript.str().find("[Dialog 800] BIOS Update: V1.00L10 -> V1.00L11\nStart update now?\n"),
            std::string::npos);
}

TEST_F(HostUpdateDialogsTest, ScriptedTriesAreTypedUntilTheDialogEnds) {
  // wrong with a scripted OK on its box leaves the dialog open, x with button 7 is typed but not
  // pressed, and right after the toggle ends it with 0.
  auto dialogs = Make(R"({"dialogs": {"password": [
      {"type": "wrong", "warning": "ok"}, {"type": "x", "button": 7}, {"showPassword": true, "type": "right"}]}})");
  EXPECT_EQ(dialogs->ShowPasswordDialog(1, 802, procedure), 0);
  EXPECT_EQ(procedure.okTexts, (std::vector<std::string>{"wrong", "right"}));  // button 7 presses nothing
  EXPECT_EQ(procedure.toggles, std::vector<bool>{true});
  EXPECT_TRUE(ui.boxes.empty());  // the script answered the box
  EXPECT_NE(transcript.str().find("[Dialog 802] BIOS Update\n"), std::string::npos);
  EXPECT_NE(transcript.str().find("[Dialog 802] ended with 0\n"), std::string::npos);
}

TEST_F(HostUpdateDialogsTest, UnansweredBoxesGoToTheMessageBoxPortAndAUsedUpScriptCancels) {
  ui.answer = kIdOk;
  // The fake answers the box over wrong with OK, the dialog stays open, and the used-up script
  // then calls OnCancel, ending with 313.
  auto dialogs = Make(R"({"dialogs": {"password": [{"type": "wrong"}]}})");
  EXPECT_EQ(dialogs->ShowPasswordDialog(1, 801, procedure), 313);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, u"wrong");
  EXPECT_EQ(ui.boxes[0].type, 0x31u);
  EXPECT_EQ(procedure.cancels, 1);
}

TEST_F(HostUpdateDialogsTest, TheTerminalTypesWhenTheScriptIsSilent) {
  // The fake's OK keeps the dialog open after wrong; right ends it with 0.
  std::istringstream terminal("wrong\nright\n");
  ui.answer = kIdOk;
  EXPECT_EQ(Make("{}", &terminal)->ShowPasswordDialog(1, 802, procedure), 0);
  EXPECT_EQ(procedure.okTexts, (std::vector<std::string>{"wrong", "right"}));
  std::istringstream empty("\n");
  // An empty line cancels, as does having no terminal at all.
  EXPECT_EQ(Make("{}", &empty)->ShowPasswordDialog(1, 802, procedure), 313);
  EXPECT_EQ(Make("{}")->ShowPasswordDialog(1, 802, procedure), 313);
}

// Keys reach the filter as Windows delivers them: the key-down with the key's scan code and
// Shift, then the layout's character (repeat count 1), and posted characters after that.
TEST_F(HostUpdateDialogsTest, TypingGoesKeyByKeyThroughTheFilter) {
  std::vector<std::string> seen;
  procedure.filter = [&](const EditMessage& message, const KeyState& keys) -> FilterResult {
    const auto scanCode = static_cast<uint32_t>(message.lParam >> 16 & 0xFF);
    seen.push_back(std::to_string(message.message) + ":" + std::to_string(message.wParam) + ":" +
                   std::to_string(scanCode) + (keys.shift ? "+shift" : ""));
    if (message.message == kWmKeyDown && message.wParam == 'Q') return {FilterAction::SwallowWithBeep, 0, 0};
    if (message.message == kWmKeyDown && message.wParam == 'A') {
      // The posted z keeps the key's scan code and drops the repeat count in the low bits.
      return {FilterAction::PostCharacter, 'z', message.lParam & ~intptr_t{0xFFFF}};
    }
    if (message.message == kWmChar && message.wParam == '1') return {FilterAction::PassChanged, '#', message.lParam};
    return {FilterAction::PassUnchanged, message.wParam, message.lParam};
  };
  // A limit of 3 lets the field hold z, # and ! only.
  procedure.limit = 3;
  // The first attempt presses OK with what was typed; the second cancels, ending with 313 if the
  // dialog is still open.
  auto dialogs = Make(R"({"dialogs": {"password": [{"type": "A1q!b"}, {"button": "cancel"}]}})");
  EXPECT_EQ(dialogs->ShowPasswordDialog(1, 801, procedure), 313);
  // A (posted z), 1 (changed to #), q (refused), ! (Shift and the 1 key), b cut by the limit of 3.
  EXPECT_EQ(procedure.okTexts, std::vector<std::string>{"z#!"});
  // A's key-down is answered with a posted z, so no layout character follows; q's key-down is
  // refused, so it has neither; ! arrives as Shift and the 1 key; b is still filtered though the
  // limit then drops it.
  EXPECT_EQ(seen, (std::vector<std::string>{"256:65:30+shift", "258:122:30+shift", "256:49:2", "258:49:2",
                                            "256:81:16", "256:49:2+shift", "258:33:2+shift", "256:66:48",
                                            "258:98:48"}));
  EXPECT_NE(transcript.str().find("keys refused so far: 1"), std::string::npos);
}

}  // namespace
}  // namespace platform::host
