#include "unpacker/dialogs/license.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "fake_dialogs.h"
#include "fake_resources.h"
#include "platform/win32_codes.h"

namespace unpacker {
namespace {

using platform::LicenseAnswer;
using testing::FakeDialogs;

const std::u16string kTitle = u"Firmware package";
const std::array<std::u16string, 3> kTexts = {u"<p>english</p>", u"<p>japanese</p>", u"<p>french</p>"};

class LicenseDialogTest : public ::testing::Test {
 protected:
  LicenseDialogTest() {
    resources.AddString(kLanguageLetterString, u"m");
    resources.AddString(kDamagedFilesMessage, u"Some files are damaged.");
  }

  bool Run(const std::array<std::u16string, 3>& texts = kTexts) {
    return RunLicenseDialog(dialogs, resources, ui, kTitle, texts);
  }

  FakeDialogs dialogs;
  fakes::FakeResources resources;
  fakes::FakeUserInterface ui;
};

TEST_F(LicenseDialogTest, LanguageLetterPicksTheText) {
  const struct {
    std::u16string letter;
    std::u16string shown;
  } cases[] = {
      {u"m", kTexts[0]}, {u"j", kTexts[1]}, {u"J", kTexts[1]}, {u"f", kTexts[2]}, {u"F", kTexts[2]},
      {u"jp", kTexts[1]}, {u"e", kTexts[0]}, {u"", kTexts[0]},
  };
  for (const auto& c : cases) {
    FakeDialogs fresh;
    resources.AddString(kLanguageLetterString, c.letter);
    EXPECT_TRUE(RunLicenseDialog(fresh, resources, ui, kTitle, kTexts));
    ASSERT_EQ(fresh.shownLicenses.size(), 1u);
    EXPECT_EQ(fresh.shownLicenses[0], c.shown) << "letter " << base::ToUtf8(c.letter);
  }
}

TEST_F(LicenseDialogTest, OnlyYesAccepts) {
  const struct {
    LicenseAnswer answer;
    bool accepted;
  } cases[] = {
      {LicenseAnswer::Accepted, true},
      {LicenseAnswer::Declined, false},
      {LicenseAnswer::HostFailed, false},
  };
  for (const auto& c : cases) {
    dialogs.licenseAnswer = c.answer;
    EXPECT_EQ(Run(), c.accepted);
  }
  EXPECT_EQ(dialogs.captions, std::vector<std::u16string>(3, kTitle));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(LicenseDialogTest, ScriptInThePickedTextRefusesTheLicense) {
  const std::u16string refused[] = {
      u"<script>alert(1)</script>",
      u"<p>terms</p><!-- <script --> ",
      u"<script",
  };
  for (const std::u16string& text : refused) {
    ui.boxes.clear();
    FakeDialogs fresh;
    EXPECT_FALSE(RunLicenseDialog(fresh, resources, ui, kTitle, {text, kTexts[1], kTexts[2]}));
    EXPECT_TRUE(fresh.shownLicenses.empty()) << base::ToUtf8(text);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"Some files are damaged.");
    EXPECT_EQ(ui.boxes[0].caption, kTitle);
    EXPECT_EQ(ui.boxes[0].type, platform::kMbIconInformation);
    EXPECT_EQ(ui.boxes[0].owner, 0u);
  }
}

TEST_F(LicenseDialogTest, TextsWithoutTheExactWordAreShown) {
  const std::u16string shown[] = {u"<SCRIPT>x</SCRIPT>", u"<Script>", u"<scrip", u"< script>", u""};
  for (const std::u16string& text : shown) {
    FakeDialogs fresh;
    EXPECT_TRUE(RunLicenseDialog(fresh, resources, ui, kTitle, {text, kTexts[1], kTexts[2]}));
    ASSERT_EQ(fresh.shownLicenses.size(), 1u);
    EXPECT_EQ(fresh.shownLicenses[0], text);
  }
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(LicenseDialogTest, ScriptInATextThatIsNotPickedDoesNotMatter) {
  resources.AddString(kLanguageLetterString, u"f");
  EXPECT_TRUE(Run({u"<script>", u"<script>", u"<p>french</p>"}));
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace unpacker
