#include "unpacker/dialogs/destination.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "fake_dialogs.h"
#include "fake_resources.h"
#include "memory_file_system.h"
#include "platform/win32_codes.h"

namespace unpacker {
namespace {

using testing::FakeDialogs;
using testing::ScriptedUserInterface;

const std::u16string kTitle = u"Firmware package";
const std::u16string kPreset = u"C:\\fwpkg";
constexpr uint32_t kReplaceQuestionType = platform::kMbYesNo | platform::kMbIconWarning | platform::kMbDefButton2;

TEST(IsValidDestinationTest, NeedsADriveRootAndNoForbiddenCharacter) {
  const struct {
    std::u16string entry;
    bool valid;
  } cases[] = {
      {u"D:\\fw", true},
      {u"d:\\fw\\sub\\", true},
      {u"D:\\", true},
      {u"C:\\Program Files\\fw pkg", true},
      {u"fwpkg", false},                 // bare name
      {u"", false},
      {u"D:fw", false},                  // drive-relative: no root to take
      {u"D:", false},
      {u"\\fw", false},                  // rooted without a drive
      {u"\\\\server\\share\\fw", false}, // network path
      {u"1:\\fw", false},
      {u":\\fw", false},
      {u"D:/fw", false},
      {u"D:\\fw|x", false},
      {u"D:\\fw>x", false},
      {u"D:\\fw<x", false},
      {u"D:\\fw?", false},
      {u"D:\\fw*", false},
      {u"D:\\a/b", false},
      {u"D:\\fw\"x", false},  // would split extrac32's command line
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidDestination(c.entry), c.valid) << base::ToUtf8(c.entry);
  }
}

class DestinationLoopTest : public ::testing::Test {
 protected:
  DestinationLoopTest() {
    resources.AddString(kInvalidFolderMessage, u"The folder name is invalid.");
    resources.AddString(kAlreadyExistsMessage, u"%s already exists.\nDo you want to replace it?");
  }

  void Answer(int result, std::u16string entry) { dialogs.destinationAnswers.push_back({result, std::move(entry)}); }

  bool Run() { return RunDestinationLoop(dialogs, files, resources, ui, kTitle, folder); }

  FakeDialogs dialogs;
  fakes::MemoryFileSystem files;
  fakes::FakeResources resources;
  ScriptedUserInterface ui;
  std::u16string folder = kPreset;
};

TEST_F(DestinationLoopTest, NewValidEntryIsAcceptedWithoutQuestion) {
  Answer(platform::kIdOk, u"D:\\fw");
  EXPECT_TRUE(Run());
  EXPECT_EQ(folder, u"D:\\fw");
  EXPECT_EQ(dialogs.destinationPresets, std::vector<std::u16string>{kPreset});
  EXPECT_EQ(dialogs.captions, std::vector<std::u16string>{kTitle});
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DestinationLoopTest, CancelKeepsTheFolder) {
  Answer(platform::kIdCancel, u"D:\\typed");
  EXPECT_FALSE(Run());
  EXPECT_EQ(folder, kPreset);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DestinationLoopTest, InvalidEntryIsReportedAndShownAgain) {
  Answer(platform::kIdOk, u"fwpkg");
  Answer(platform::kIdOk, u"\\\\server\\share");
  Answer(platform::kIdOk, u"E:\\fw");
  EXPECT_TRUE(Run());
  EXPECT_EQ(folder, u"E:\\fw");
  EXPECT_EQ(dialogs.destinationPresets, (std::vector<std::u16string>{kPreset, u"fwpkg", u"\\\\server\\share"}));
  ASSERT_EQ(ui.boxes.size(), 2u);
  for (const fakes::ShownBox& box : ui.boxes) {
    EXPECT_EQ(box.text, u"The folder name is invalid.");
    EXPECT_EQ(box.caption, kTitle);
    EXPECT_EQ(box.type, platform::kMbOk);
  }
}

TEST_F(DestinationLoopTest, ResultOtherThanOkOrCancelShowsTheDialogAgain) {
  Answer(0, u"ignored");
  Answer(3, u"ignored");
  Answer(platform::kIdOk, u"D:\\fw");
  EXPECT_TRUE(Run());
  EXPECT_EQ(dialogs.destinationPresets, (std::vector<std::u16string>{kPreset, kPreset, kPreset}));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DestinationLoopTest, ADialogThatCannotBeShownEndsTheLoopCancelled) {
  Answer(-1, u"ignored");
  Answer(platform::kIdOk, u"D:\\fw");
  EXPECT_FALSE(Run());
  EXPECT_EQ(folder, kPreset);
  EXPECT_EQ(dialogs.destinationPresets, std::vector<std::u16string>{kPreset});
}

TEST_F(DestinationLoopTest, ExistingFolderOrFileAsksToReplace) {
  const struct {
    std::u16string entry;
    bool isFolder;
  } cases[] = {
      {u"D:\\fw", true},
      {u"D:\\fw\\", true},  // the trailing backslash is dropped for the look-up only
      {u"D:\\fw.bin", false},
  };
  for (const auto& c : cases) {
    fakes::MemoryFileSystem fresh;
    if (c.isFolder) fresh.AddFolder(u"D:\\fw");
    else fresh.SetFile(u"D:\\fw.bin", "data");
    ScriptedUserInterface answering;
    answering.answers = {platform::kIdYes};
    FakeDialogs shown;
    shown.destinationAnswers.push_back({platform::kIdOk, c.entry});
    std::u16string chosen = kPreset;
    EXPECT_TRUE(RunDestinationLoop(shown, fresh, resources, answering, kTitle, chosen));
    EXPECT_EQ(chosen, c.entry);
    ASSERT_EQ(answering.boxes.size(), 1u);
    EXPECT_EQ(answering.boxes[0].text, c.entry + u" already exists.\nDo you want to replace it?");
    EXPECT_EQ(answering.boxes[0].caption, kTitle);
    EXPECT_EQ(answering.boxes[0].type, kReplaceQuestionType);
  }
}

TEST_F(DestinationLoopTest, NoToReplaceShowsTheSameEntryAgain) {
  files.AddFolder(u"D:\\fw");
  ui.answers = {platform::kIdNo};
  Answer(platform::kIdOk, u"D:\\fw\\");
  Answer(platform::kIdOk, u"D:\\other");
  EXPECT_TRUE(Run());
  EXPECT_EQ(folder, u"D:\\other");
  EXPECT_EQ(dialogs.destinationPresets, (std::vector<std::u16string>{kPreset, u"D:\\fw\\"}));
  EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(DestinationLoopTest, LongEntryKeepsTheWholeReplaceQuestion) {
  const std::u16string entry = u"D:\\" + std::u16string(300, u'a');
  files.AddFolder(entry);
  ui.answers = {platform::kIdYes};
  Answer(platform::kIdOk, entry);
  EXPECT_TRUE(Run());
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, entry + u" already exists.\nDo you want to replace it?");
}

}  // namespace
}  // namespace unpacker
