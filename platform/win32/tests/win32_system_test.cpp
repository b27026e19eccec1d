#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "platform/platform.h"
#include "temp_folder.h"
#include "win32_api.h"

namespace platform::win32 {
namespace {

bool EndsWith(const std::u16string& text, std::u16string_view tail) {
  return text.size() >= tail.size() &&
         base::EqualsIgnoreCase(std::u16string_view(text).substr(text.size() - tail.size()), tail);
}

class Win32SystemTest : public ::testing::Test {
 protected:
  System& system = *ProcessPlatform().system;
};

TEST_F(Win32SystemTest, WellKnownFoldersExistInTheirDocumentedShape) {
  std::u16string temp, appData, current;
  ASSERT_EQ(system.TempFolder(temp), kErrorSuccess);
  ASSERT_EQ(system.CommonAppDataFolder(appData), kErrorSuccess);
  ASSERT_EQ(system.CurrentFolder(current), kErrorSuccess);

  EXPECT_TRUE(EndsWith(temp, u"\\"));
  EXPECT_FALSE(EndsWith(appData, u"\\"));
  for (const std::u16string& folder : {temp, appData, current}) {
    EXPECT_TRUE(testing::IsFolder(folder)) << base::ToUtf8(folder);
  }
}

TEST_F(Win32SystemTest, ProgramPathAndCommandLineNameThisProgram) {
  std::u16string path;
  ASSERT_EQ(system.ProgramPath(path), kErrorSuccess);
  EXPECT_TRUE(EndsWith(path, u"\\platform_win32_tests.exe")) << base::ToUtf8(path);
  EXPECT_NE(system.CommandLine().find(u"platform_win32_tests"), std::u16string::npos);
}

TEST_F(Win32SystemTest, ExpandEnvironmentReplacesDefinedNamesAndGrowsItsBuffer) {
  const std::u16string longValue(1000, u'x');  // past MAX_PATH: the size query loop must grow
  SetEnvironmentVariableW(L"ROMWRIGHT_SHORT", L"C:\\Tools");
  SetEnvironmentVariableW(L"ROMWRIGHT_LONG", Wide(longValue));
  SetEnvironmentVariableW(L"ROMWRIGHT_UNSET", nullptr);
  const struct {
    std::u16string text, expected;
  } cases[] = {
      {u"%ROMWRIGHT_SHORT%\\Romwright.log", u"C:\\Tools\\Romwright.log"},
      {u"%ROMWRIGHT_UNSET%\\a", u"%ROMWRIGHT_UNSET%\\a"},
      {u"%ROMWRIGHT_LONG%!", longValue + u"!"},
      {u"", u""},
      {u"100%", u"100%"},
  };
  for (const auto& c : cases) {
    std::u16string expanded = u"stale";
    ASSERT_EQ(system.ExpandEnvironment(c.text, expanded), kErrorSuccess) << base::ToUtf8(c.text);
    EXPECT_EQ(expanded, c.expected) << base::ToUtf8(c.text);
  }
}

TEST_F(Win32SystemTest, MessageTextsOfSystemErrorsEndWithALineBreak) {
  for (Win32Error code : {kErrorFileNotFound, kErrorAccessDenied, kErrorSharingViolation}) {
    const std::u16string text = system.MessageText(code);
    EXPECT_GT(text.size(), 2u) << code;
    EXPECT_TRUE(EndsWith(text, u"\r\n")) << code << ": " << base::ToUtf8(text);
  }
  EXPECT_EQ(system.MessageText(0x2000FFFFu), u"");  // a customer-bit code has no system text
}

TEST_F(Win32SystemTest, LastErrorIsTheThreadsValue) {
  system.SetLastError(kErrorSharingViolation);
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  ::SetLastError(kErrorDiskFull);
  EXPECT_EQ(system.LastError(), kErrorDiskFull);
}

TEST_F(Win32SystemTest, NowIsAPlausibleLocalTime) {
  const LocalTime now = system.Now();
  EXPECT_GE(now.year, 2024);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  EXPECT_TRUE(now.day >= 1 && now.day <= 31);
  EXPECT_LT(now.hour, 24);
  EXPECT_LT(now.milliseconds, 1000);
}

}  // namespace
}  // namespace platform::win32
