#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "platform/platform.h"
#include "temp_folder.h"

namespace platform::win32 {
namespace {

TEST(Win32IniProfileTest, WritesAndReadsBackWithTheCallersBufferSize) {
  testing::TempFolder folder;
  IniProfile& ini = *ProcessPlatform().ini;
  const std::u16string file = folder / u"Romwright.ini";

  ASSERT_TRUE(ini.WriteString(u"Settings", u"LogLevel", u"2", file));
  ASSERT_TRUE(ini.WriteString(u"Settings", u"Mask", u"0x1F", file));
  ASSERT_TRUE(ini.WriteString(u"Settings", u"Name", u"\"Romwright\"", file));

  EXPECT_EQ(ini.GetInt(u"settings", u"LOGLEVEL", 7, file), 2u);
  EXPECT_EQ(ini.GetInt(u"Settings", u"Mask", 7, file), 0x1Fu);
  EXPECT_EQ(ini.GetInt(u"Settings", u"Missing", -1, file), 0xFFFFFFFFu);

  std::u16string value;
  EXPECT_EQ(ini.GetString(u"Settings", u"Name", u"", 260, value, file), 9u);
  EXPECT_EQ(value, u"Romwright");  // one pair of quotes removed
  EXPECT_EQ(ini.GetString(u"Settings", u"Name", u"", 5, value, file), 4u);
  EXPECT_EQ(value, u"Romw");  // cut to bufferSize - 1
  EXPECT_EQ(ini.GetString(u"Settings", u"Missing", u"fallback", 260, value, file), 8u);
  EXPECT_EQ(value, u"fallback");
}

TEST(Win32CommandLineTest, SplitsWithTheSystemsQuotingRules) {
  CommandLineSplitter& splitter = *ProcessPlatform().commandLine;
  const struct {
    std::u16string line;
    std::vector<std::u16string> arguments;
  } cases[] = {
      {u"Romwright.exe LogLevel=2 bios.rom", {u"Romwright.exe", u"LogLevel=2", u"bios.rom"}},
      {u"\"C:\\Program Files\\Romwright.exe\" \"a b\" c", {u"C:\\Program Files\\Romwright.exe", u"a b", u"c"}},
      {u"x.exe a\\\"b \"c\\\\\"", {u"x.exe", u"a\"b", u"c\\"}},
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> arguments;
    ASSERT_TRUE(splitter.Split(c.line, arguments)) << base::ToUtf8(c.line);
    EXPECT_EQ(arguments, c.arguments) << base::ToUtf8(c.line);
  }
}

}  // namespace
}  // namespace platform::win32
