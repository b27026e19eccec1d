/*
 * Tests CErrorReporter, which turns an error code into logged lines and, unless the run is silent
 * or the code is exempt, a message box. The fixture wires the reporter to the shared fakes, to a
 * CPolicySettings loaded from a written INI file, to string resources for the messages used, and
 * to a CMessageBox given a title and owner. The settings decide both box suppression (UiMode=2)
 * and whether the exit code carries the last reported error (SetExitCode=1).
 */
#include "romwright/core/error_reporting.h"

#include <gtest/gtest.h>

#include "core_test_support.h"

namespace romwright {
namespace {

using testing_support::Bytes;
using testing_support::kTestSettingsPath;

class ErrorReportingTest : public ::testing::Test {
 protected:
  // Only these resource strings exist; 103 becomes the box caption and 0x1234 the box owner.
  ErrorReportingTest() {
    f.resources.AddString(103, u"BIOS Update for Korvelant PC");
    f.resources.AddString(114, u"Update has been canceled by user.");
    f.resources.AddString(107, u"AC adaptor is not connected, or the installed battery is not sufficiently charged.");
    f.resources.AddString(133, u"An unexpected error has occurred. ");
    f.resources.AddString(109, u"BIOS Update cannot continue in current condition.\nPlease reboot PC and try again.");
    messageBox.SetTitle(f.resources.LoadString(103));
    messageBox.SetOwner(0x1234);
  }
  // Writes a settings file with a fixed [Settings] header plus the given lines, then loads it. An
  // ASSERT failure here returns only from this helper, not from the test.
  void LoadSettings(std::string_view extra) {
    ASSERT_TRUE(testing_support::WriteFileBytes(
        f.files, kTestSettingsPath, Bytes(std::string("[Settings]\r\nIniFileVersion=17\r\n") + std::string(extra))));
    settings.Load(kTestSettingsPath);
  }

  testing_support::CoreFakes f;
  CPolicySettings settings{{f.ini, f.files, f.system, f.commandLine, f.log}, false, false};
  CMessageBox messageBox{f.ui};
  CErrorReporter reporter{f.log, settings, f.resources, messageBox};
};

TEST_F(ErrorReportingTest, UnexpectedErrorShowsItsTextAndCodeInAnErrorBox) {
  LoadSettings("");
  reporter.ReportError(9999);
  ASSERT_EQ(f.ui.boxes.size(), 1u);
  EXPECT_EQ(f.ui.boxes[0].text, u"An unexpected error has occurred. \n\n[Code=9999]");
  EXPECT_EQ(f.ui.boxes[0].caption, u"BIOS Update for Korvelant PC");
  EXPECT_EQ(f.ui.boxes[0].type, 0x40010u);
  EXPECT_EQ(f.ui.boxes[0].owner, 0x1234u);
  // The log appends a blank and the code after the message, so the resource's own trailing blank
  // yields two blanks.
  EXPECT_EQ(f.LoggedTexts(),
            std::vector<std::u16string>{u"Following error has occurred: An unexpected error has occurred.  [Code=9999]"});
}

// A message containing a newline is logged one piece per line, with the prefix on the first line
// and the code on the last.
TEST_F(ErrorReportingTest, MultiLineMessageGivesSeveralLogLines) {
  LoadSettings("");
  reporter.ReportError(350);
  EXPECT_EQ(f.LoggedTexts(), (std::vector<std::u16string>{
                                 u"Following error has occurred: BIOS Update cannot continue in current condition.",
                                 u"Please reboot PC and try again. [Code=350]"}));
}

// UiMode=2 suppresses every box, UiMode=1 or no setting leaves it, and 101, 102 and 313 never show
// one; lastErrorCode records the code either way.
TEST_F(ErrorReportingTest, BoxesAreSuppressedForSilentRunsAndSomeCodes) {
  struct {
    const char* settings;
    uint32_t code;
    bool box;
  } cases[] = {{"", 320, true},          {"UiMode=1\r\n", 320, true}, {"UiMode=2\r\n", 320, false},
               {"", 101, false},         {"", 102, false},            {"", 313, false},
               {"UiMode=2\r\n", 9999, false}};
  for (const auto& c : cases) {
    // Each case rewrites the settings file and reloads it into the same settings object.
    LoadSettings(c.settings);
    f.ui.boxes.clear();
    reporter.ReportError(c.code);
    EXPECT_EQ(f.ui.boxes.size(), c.box ? 1u : 0u) << c.settings << c.code;
    EXPECT_EQ(reporter.lastErrorCode(), c.code);
  }
}

// The exit code is the last reported error only with SetExitCode=1; reporting 0 leaves it 0, and a
// later report replaces an earlier one.
TEST_F(ErrorReportingTest, ExitCodeIsTheLastErrorOnlyWhenAskedFor) {
  struct {
    const char* settings;
    std::vector<uint32_t> reports;
    uint32_t exitCode;
  } cases[] = {
      {"SetExitCode=1\r\n", {}, 0},
      {"SetExitCode=1\r\n", {0}, 0},  // 0 is no error
      {"SetExitCode=1\r\n", {102}, 102},
      {"SetExitCode=1\r\nUiMode=2\r\n", {320}, 320},
      {"SetExitCode=1\r\n", {320, 1015}, 1015},  // the later report wins
      {"SetExitCode=0\r\n", {320}, 0},
  };
  for (const auto& c : cases) {
    // Each case builds its own fakes, settings and reporter, so no report or log line carries over
    // between cases.
    testing_support::CoreFakes caseFakes;
    caseFakes.resources.AddString(114, u"Update has been canceled by user.");
    CPolicySettings caseSettings{{caseFakes.ini, caseFakes.files, caseFakes.system, caseFakes.commandLine, caseFakes.log},
                                 false, false};
    ASSERT_TRUE(testing_support::WriteFileBytes(caseFakes.files, kTestSettingsPath,
                                                Bytes(std::string("[Settings]\r\n") + c.settings)));
    caseSettings.Load(kTestSettingsPath);
    CMessageBox box{caseFakes.ui};
    CErrorReporter caseReporter{caseFakes.log, caseSettings, caseFakes.resources, box};
    for (uint32_t code : c.reports) caseReporter.ReportError(code);
    EXPECT_EQ(caseReporter.ExitCode(), c.exitCode) << c.settings;
    const std::vector<std::u16string> texts = caseFakes.LoggedTexts();
    ASSERT_FALSE(texts.empty());
    // The last log line states the exit code, even when nothing was reported.
    EXPECT_EQ(texts.back(), base::Format(u"Romwright terminates. Exit code = %u.", c.exitCode));
  }
}

// Cancellation (102) shows no box, but it is still logged and becomes the exit code.
TEST_F(ErrorReportingTest, CancelLogsTheMessageWithoutABox) {
  LoadSettings("SetExitCode=1\r\n");
  reporter.ReportError(102);
  EXPECT_TRUE(f.ui.boxes.empty());
  EXPECT_EQ(reporter.ExitCode(), 102u);
  EXPECT_EQ(f.LoggedTexts(), (std::vector<std::u16string>{
                                 u"Following error has occurred: Update has been canceled by user. [Code=102]",
                                 u"Romwright terminates. Exit code = 102."}));
}

// Without loaded settings the box is shown and the exit code stays 0, since SetExitCode is not in
// effect.
TEST_F(ErrorReportingTest, BeforeTheSettingsExistTheBoxShowsAndTheExitCodeIsZero) {
  reporter.ReportError(1000);
  EXPECT_EQ(f.ui.boxes.size(), 1u);
  EXPECT_EQ(reporter.ExitCode(), 0u);
}

}  // namespace
}  // namespace romwright
