/*
 * Tests HostDialogs against profiles parsed from JSON, with the transcript captured in a string
 * stream. They cover scripted license answers, the order and end of scripted destination answers,
 * the field's length limits, the unattended defaults and answers typed on a terminal.
 */
#include "platform/host/host_dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/win32_codes.h"
#include "simulator/simulated_machine/dialog_script_section.h"

namespace platform::host {
namespace {

const std::u16string kTitle = u"Firmware package";

class HostDialogsTest : public ::testing::Test {
 protected:
  // A profile that does not read fails the test; the terminal defaults to none, so unanswered
  // dialogs take their unattended answers.
  std::unique_ptr<HostDialogs> Make(const char* machine, std::istream* terminal = nullptr) {
    simulator::DialogScriptSection script;
    std::string error;
    EXPECT_TRUE(simulator::ReadDialogScriptSection(nlohmann::json::parse(machine), script, error)) << error;
    return std::make_unique<HostDialogs>(script, terminal, transcript);
  }

  std::ostringstream transcript;
};

TEST_F(HostDialogsTest, LicenseIsAnsweredFromTheProfile) {
  const struct {
    const char* machine;
    LicenseAnswer answer;
  } cases[] = {
      {R"({"dialogs": {"license": "accept"}})", LicenseAnswer::Accepted},
      {R"({"dialogs": {"license": "decline"}})", LicenseAnswer::Declined},
      {R"({"dialogs": {"license": "hostFailed"}})", LicenseAnswer::HostFailed},
  };
  for (const auto& c : cases) {
    std::istringstream terminal("no\n");  // never asked while the profile answers
    // The terminal would decline, so the Accept case shows that the script wins.
    auto dialogs = Make(c.machine, &terminal);
    ASSERT_TRUE(dialogs);
    EXPECT_TRUE(dialogs->RegisterBrowserHost());
    EXPECT_EQ(dialogs->ShowLicenseDialog(kTitle, u"<p>terms</p>"), c.answer) << c.machine;
  }
  // Scripted answers print only the title, never the license text.
  EXPECT_EQ(transcript.str(),
            "[Dialog 102] Firmware package\n[Dialog 102] Firmware package\n[Dialog 102] Firmware package\n");
}

TEST_F(HostDialogsTest, DestinationAnswersAreTakenInOrderThenCancel) {
  // The five answers: an entry alone is OK with that entry, Cancel ignores its entry, 5 passes
  // through, an entry with OK is typed, and OK alone keeps the preset.
  auto dialogs = Make(R"({"dialogs": {"destination": [
      {"entry": "fwpkg"},
      {"entry": "D:\\ignored", "button": "cancel"},
      {"button": 5},
      {"entry": "D:\\fw", "button": "ok"},
      {"button": "ok"}]}})");
  ASSERT_TRUE(dialogs);
  std::u16string folder = u"C:\\fwpkg";
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), kIdOk);
  EXPECT_EQ(folder, u"fwpkg");
  // Cancel and 5 leave the folder as the previous OK left it.
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), kIdCancel);
  EXPECT_EQ(folder, u"fwpkg");
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), 5);
  EXPECT_EQ(folder, u"fwpkg");
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), kIdOk);
  EXPECT_EQ(folder, u"D:\\fw");
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), kIdOk);  // the preset kept
  EXPECT_EQ(folder, u"D:\\fw");
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), kIdCancel);  // used up
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), kIdCancel);
  EXPECT_EQ(folder, u"D:\\fw");
  // Each showing prints the folder it starts from, so the second line shows the first answer's
  // entry.
  EXPECT_NE(transcript.str().find("[Dialog 103] Firmware package: C:\\fwpkg\n[Dialog 103] Firmware package: fwpkg\n"),
            std::string::npos)
      << transcript.str();
}

TEST_F(HostDialogsTest, TypingStopsAt128UnitsWhileALongPresetStaysUpTo259) {
  const std::string typed(200, 't');
  auto dialogs = Make(("{\"dialogs\": {\"destination\": [{\"entry\": \"D:\\\\" + typed + "\"}, {}]}}").c_str());
  ASSERT_TRUE(dialogs);
  std::u16string folder = u"C:\\fwpkg";
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), kIdOk);
  // Cut to 128 units: the prefix plus 125.
  EXPECT_EQ(folder, u"D:\\" + std::u16string(125, u't'));
  folder = u"C:\\" + std::u16string(300, u'p');
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), kIdOk);
  // Cut to 259 units: 303 becomes the prefix plus 256.
  EXPECT_EQ(folder, u"C:\\" + std::u16string(256, u'p'));
}

TEST_F(HostDialogsTest, WithoutAnswerOrTerminalTheDialogsDeclineAndCancel) {
  // A profile without a dialogs member, read with no terminal.
  auto dialogs = Make(R"({"wmi": {}})");
  ASSERT_TRUE(dialogs);
  EXPECT_EQ(dialogs->ShowLicenseDialog(kTitle, u"terms"), LicenseAnswer::Declined);
  std::u16string folder = u"C:\\fwpkg";
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), kIdCancel);
  EXPECT_EQ(folder, u"C:\\fwpkg");
}

TEST_F(HostDialogsTest, TerminalAnswersWhatTheProfileLeavesOpen) {
  // maybe is asked again, yes accepts, the empty line keeps the preset, D:\fw is typed, cancel
  // cancels, and end of input then cancels and declines.
  std::istringstream terminal("maybe\nyes\n\nD:\\fw\ncancel\n");
  auto dialogs = Make("{}", &terminal);
  ASSERT_TRUE(dialogs);
  EXPECT_EQ(dialogs->ShowLicenseDialog(kTitle, u"<p>terms</p>"), LicenseAnswer::Accepted);
  std::u16string folder = u"C:\\fwpkg";
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), kIdOk);  // empty line keeps the preset
  EXPECT_EQ(folder, u"C:\\fwpkg");
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), kIdOk);
  EXPECT_EQ(folder, u"D:\\fw");
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), kIdCancel);
  EXPECT_EQ(dialogs->ShowDestinationDialog(kTitle, folder), kIdCancel);  // end of input
  EXPECT_EQ(dialogs->ShowLicenseDialog(kTitle, u"terms"), LicenseAnswer::Declined);
  // Asked on the terminal, the license text is printed.
  EXPECT_NE(transcript.str().find("<p>terms</p>"), std::string::npos);
}

}  // namespace
}  // namespace platform::host
