#include "platform/common/emulated_ini_profile.h"

#include <gtest/gtest.h>

#include "ini_test_support.h"
#include "memory_file_system.h"

namespace platform::common {
namespace {

using testing::Text;

class EmulatedIniProfileTest : public ::testing::Test {
 protected:
  EmulatedIniProfileTest() { files.AddFolder(u"C:\\Temp"); }

  static constexpr char16_t kPath[] = u"C:\\Temp\\Romwright.ini";
  fakes::MemoryFileSystem files;
  EmulatedIniProfile ini{files, u"C:\\Windows"};
};

TEST_F(EmulatedIniProfileTest, ReadsTheFileThroughTheFileSystem) {
  files.SetFile(kPath, "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\nLogFile=\"C:\\x.log\"\r\n");
  EXPECT_EQ(ini.GetInt(u"Settings", u"RequiresACAndBattery", 1, kPath), 4u);
  EXPECT_EQ(ini.GetInt(u"Settings", u"LogLevel", 1, kPath), 1u);
  std::u16string value;
  EXPECT_EQ(ini.GetString(u"Settings", u"LogFile", u"", 1024, value, kPath), 8u);
  EXPECT_EQ(value, u"C:\\x.log");
  EXPECT_EQ(files.OpenHandles(kPath), 0u);
}

TEST_F(EmulatedIniProfileTest, WriteCreatesAnAnsiFileAndRewritesIt) {
  EXPECT_TRUE(ini.WriteString(u"Settings", u"UiMode", u"2", kPath));
  EXPECT_TRUE(ini.WriteString(u"Settings", u"IniFileVersion", u"17", kPath));
  EXPECT_TRUE(ini.WriteString(u"settings", u"uimode", u"0", kPath));
  EXPECT_EQ(Text(*files.FileBytes(kPath)), "[Settings]\r\nUiMode=0\r\nIniFileVersion=17\r\n");
  EXPECT_EQ(files.OpenHandles(kPath), 0u);
}

TEST_F(EmulatedIniProfileTest, BareNameLivesInTheWindowsFolder) {
  EXPECT_EQ(ini.ResolvePath(u"win1.ini"), u"C:\\Windows\\win1.ini");
  EXPECT_EQ(ini.ResolvePath(u".\\win1.ini"), u".\\win1.ini");
  EXPECT_EQ(ini.ResolvePath(u"C:win1.ini"), u"C:win1.ini");
  files.AddFolder(u"C:\\Windows");
  EXPECT_TRUE(ini.WriteString(u"A", u"k", u"v", u"win1.ini"));
  EXPECT_EQ(Text(*files.FileBytes(u"C:\\Windows\\win1.ini")), "[A]\r\nk=v\r\n");
}

TEST_F(EmulatedIniProfileTest, UnchangedValueDoesNotRewriteTheFile) {
  files.SetFile(kPath, "[A]\nk=v\n");
  std::unique_ptr<File> reader;  // lets others read, not write
  ASSERT_EQ(files.Open(kPath, {kAccessRead, kShareRead, Disposition::OpenExisting}, reader), kErrorSuccess);
  EXPECT_TRUE(ini.WriteString(u"A", u"k", u"v", kPath));
  EXPECT_FALSE(ini.WriteString(u"A", u"k", u"w", kPath));
  EXPECT_EQ(ini.GetInt(u"A", u"k", 3, kPath), 0u);  // "v" is no number, but the key is there
}

TEST_F(EmulatedIniProfileTest, OpenFailuresGiveDefaultsAndFalse) {
  files.SetFile(kPath, "[A]\nk=7\n");
  for (Win32Error error : {kErrorAccessDenied, kErrorSharingViolation, kErrorPathNotFound}) {
    files.FailNextOpens(kPath, error, 3);
    EXPECT_EQ(ini.GetInt(u"A", u"k", -1, kPath), 0xFFFFFFFFu) << error;
    std::u16string value;
    EXPECT_EQ(ini.GetString(u"A", u"k", u"dflt", 64, value, kPath), 4u) << error;
    EXPECT_EQ(value, u"dflt");
    EXPECT_FALSE(ini.WriteString(u"A", u"k", u"8", kPath)) << error;
  }
  EXPECT_EQ(Text(*files.FileBytes(kPath)), "[A]\nk=7\n");
  EXPECT_EQ(ini.GetInt(u"A", u"k", -1, kPath), 7u);
}

TEST_F(EmulatedIniProfileTest, WriteFailsWhenTheFileCannotBeWritten) {
  EXPECT_FALSE(ini.WriteString(u"A", u"k", u"v", u"C:\\Missing\\x.ini"));
  EXPECT_FALSE(ini.WriteString(u"A", u"k", u"v", u""));
  files.SetFile(kPath, "[A]\nk=1\n");
  std::unique_ptr<File> holder;
  ASSERT_EQ(files.Open(kPath, {kAccessRead, kShareRead, Disposition::OpenExisting}, holder), kErrorSuccess);
  EXPECT_FALSE(ini.WriteString(u"A", u"k", u"2", kPath));  // the holder shares no writing
  EXPECT_EQ(ini.GetInt(u"A", u"k", 0, kPath), 1u);
  holder.reset();
  EXPECT_TRUE(ini.WriteString(u"A", u"k", u"2", kPath));
  EXPECT_EQ(ini.GetInt(u"A", u"k", 0, kPath), 2u);
}

}  // namespace
}  // namespace platform::common
