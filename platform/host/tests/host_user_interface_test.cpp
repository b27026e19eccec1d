#include "platform/host/host_user_interface.h"

#include <gtest/gtest.h>

namespace platform::host {
namespace {

using simulator::machine::MessageBoxAnswer;
using simulator::machine::MessageBoxScript;

TEST(ButtonForAnswer, PressesTheButtonOrItsCounterpart) {
  constexpr uint32_t kYesNoCancel = 0x3;
  const struct {
    MessageBoxAnswer answer;
    uint32_t type;
    int button;
  } cases[] = {
      {MessageBoxAnswer::Ok, kMbOk, kIdOk},           {MessageBoxAnswer::Cancel, kMbOk, kIdOk},
      {MessageBoxAnswer::No, kMbOk, kIdOk},           {MessageBoxAnswer::Ok, kMbOkCancel, kIdOk},
      {MessageBoxAnswer::Cancel, kMbOkCancel, kIdCancel}, {MessageBoxAnswer::Yes, kMbOkCancel, kIdOk},
      {MessageBoxAnswer::No, kMbOkCancel, kIdCancel}, {MessageBoxAnswer::Yes, kMbYesNo, kIdYes},
      {MessageBoxAnswer::No, kMbYesNo, kIdNo},        {MessageBoxAnswer::Ok, kMbYesNo, kIdYes},
      {MessageBoxAnswer::Cancel, kMbYesNo, kIdNo},    {MessageBoxAnswer::Cancel, kYesNoCancel, kIdCancel},
      {MessageBoxAnswer::No, kYesNoCancel, kIdNo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "answer " << static_cast<int>(c.answer) << " type " << c.type);
    // Icon and other bits do not change the buttons.
    EXPECT_EQ(ButtonForAnswer(c.answer, c.type | kMbIconQuestion | kMbTopmost), c.button);
  }
}

TEST(HostUserInterface, AnswersFromTheScriptThenTheDefaultThenTheFirstButton) {
  MessageBoxScript script;
  script.answers = {{u"BitLocker", MessageBoxAnswer::No}, {u"continue", MessageBoxAnswer::Cancel}};
  HostUserInterface scripted(script, false);

  testing::internal::CaptureStderr();
  EXPECT_EQ(scripted.MessageBox(0, u"Suspend BitLocker?", u"Romwright", kMbYesNo), kIdNo);
  EXPECT_EQ(scripted.MessageBox(0, u"Do you continue?", u"Romwright", kMbOkCancel), kIdCancel);
  EXPECT_EQ(scripted.MessageBox(0, u"Unscripted", u"Romwright", kMbYesNo), kIdYes);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[MessageBox] Romwright: Suspend BitLocker?\n"
            "[MessageBox] Romwright: Do you continue?\n"
            "[MessageBox] Romwright: Unscripted\n");

  script.defaultAnswer = MessageBoxAnswer::No;
  HostUserInterface withDefault(script, false);
  testing::internal::CaptureStderr();
  EXPECT_EQ(withDefault.MessageBox(0, u"Unscripted", u"Romwright", kMbOkCancel), kIdCancel);
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace platform::host
