// The password typed on the simulated machine: the host's dialogs type the script's text key by
// key through the program's procedure, and the simulated BIOS judges what arrives.
#include <gtest/gtest.h>

#include <sstream>

#include "password_harness.h"
#include "platform/host/host_update_dialogs.h"

namespace romwright::dialogs_test {
namespace {

using nlohmann::json;

class HostPasswordEntryTest : public ::testing::Test, protected PasswordHarness {
 protected:
  // The check with the host's dialogs answering from `dialogScript` (the profile's "dialogs").
  uint32_t CheckWith(const json& dialogScript) {
    simulator::DialogScriptSection script;
    std::string error;
    EXPECT_TRUE(simulator::ReadDialogScriptSection({{"dialogs", dialogScript}}, script, error)) << error;
    platform::host::HostUpdateDialogs hostDialogs(script, core.ui, nullptr, transcript);
    CBiosPassword check(*channel,
                        DialogContext{hostDialogs, core.ui, windowing, core.resources, *settings, core.log, kTitle, kOwner});
    return check.CheckSupervisorPassword(kOwner, true);
  }
  std::vector<uint8_t> LastCheckedText() {
    const std::vector<simulator::bios::PasswordCall> calls = PasswordCalls();
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
      if (call->function != simulator::bios::kMF030F) return call->text;
    }
    return {};
  }

  std::ostringstream transcript;
};

TEST_F(HostPasswordEntryTest, TypedPasswordsReachTheBiosAsItExpectsThem) {
  struct Case {
    const char* name;
    json passwords;
    json tries;
    uint32_t expected;
    std::vector<uint8_t> checked;  // the last text the BIOS judged
  };
  const Case cases[] = {
      {"characters", {{"supervisor", "Pa ss!"}}, {{{"type", "Pa ss!"}}}, 0, {'P', 'a', ' ', 's', 's', '!'}},
      {"keys by the table (no character mode)",
       {{"supervisor", "Ab1"}, {"characterMode", false}},
       {{{"type", "Ab1"}}},
       0,
       {'A', 'b', '1'}},
      {"legacy keys as scan codes", {{"legacy", true}, {"supervisor", "Ab1"}}, {{{"type", "Ab1"}}}, 0, {0x1E, 0x30, 0x02}},
      // Shift with a digit key enters nothing in the legacy field: "a!" arrives as the a key alone.
      {"legacy refuses shifted digits",
       {{"legacy", true}, {"supervisor", "a1"}, {"lockAfter", 0}},
       {{{"type", "a!"}, {"warning", "cancel"}}},
       313,
       {0x1E}},
      {"a character the allowed set lacks is dropped",
       {{"supervisor", "ab"}, {"allowedCharacters", "abc"}},
       {{{"type", "aXb"}}},
       0,
       {'a', 'b'}},
      {"wrong, then right", {{"supervisor", "ok"}}, {{{"type", "no"}, {"warning", "ok"}}, {{"type", "ok"}}}, 0, {'o', 'k'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Boot(c.passwords));
    EXPECT_EQ(CheckWith({{"password", c.tries}}), c.expected);
    EXPECT_EQ(LastCheckedText(), c.checked);
  }
}

TEST_F(HostPasswordEntryTest, TheFieldStopsAtTheLengthTheBiosReports) {
  ASSERT_NO_FATAL_FAILURE(Boot({{"supervisor", "abc"}, {"maximumLength", 3}}));
  EXPECT_EQ(CheckWith({{"password", {{{"type", "abcdef"}}}}}), 0u);
  EXPECT_EQ(LastCheckedText(), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

}  // namespace
}  // namespace romwright::dialogs_test
