#include "simulator/machine/windows_path.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace simulator::machine {
namespace {

struct PathCase {
  std::u16string input;
  std::u16string full;  // expected full path when `error` is 0
  platform::Win32Error error = platform::kErrorSuccess;
};

WindowsPath CurrentFolder() {
  WindowsPath current;
  current.drive = u'C';
  current.components = {u"Korvelant", u"Romwright"};
  return current;
}

TEST(ResolveWindowsPath, ResolvesLikeGetFullPathName) {
  const PathCase cases[] = {
      {u"C:\\ProgramData\\X\\y.ini", u"C:\\ProgramData\\X\\y.ini"},
      {u"c:/ProgramData//X/", u"C:\\ProgramData\\X"},
      {u"Romwright.ini", u"C:\\Korvelant\\Romwright\\Romwright.ini"},
      {u".\\sub\\..\\file.bin", u"C:\\Korvelant\\Romwright\\file.bin"},
      {u"..\\..\\..\\..\\Windows", u"C:\\Windows"},
      {u"C:\\..\\..\\x", u"C:\\x"},
      {u"\\rooted\\file", u"C:\\rooted\\file"},
      {u"C:relative", u"C:\\Korvelant\\Romwright\\relative"},
      {u"D:relative", u"D:\\relative"},
      {u"C:\\", u"C:\\"},
      {u"C:\\name. .\\tail.", u"C:\\name\\tail"},
      {u"", u"", platform::kErrorPathNotFound},
      {u"\\\\server\\share\\file", u"", platform::kErrorBadPathName},
      {u"//server/share", u"", platform::kErrorBadPathName},
      {u"\\\\?\\C:\\file", u"", platform::kErrorBadPathName},
      {u"\\\\.\\PhysicalDrive0", u"", platform::kErrorBadPathName},
      {u"C:\\temp\\nul.txt", u"", platform::kErrorBadPathName},
      {u"C:\\temp\\COM1", u"", platform::kErrorBadPathName},
      {u"C:\\a<b", u"", platform::kErrorInvalidName},
      {u"C:\\a|b\\c", u"", platform::kErrorInvalidName},
      {u"C:\\what?", u"", platform::kErrorInvalidName},
      {u"C:\\star*", u"", platform::kErrorInvalidName},
      {u"C:\\quote\"", u"", platform::kErrorInvalidName},
      {u"C:\\file.txt:stream", u"", platform::kErrorInvalidName},
      {u"C:\\tab\there", u"", platform::kErrorInvalidName},
      {u"1:\\x", u"", platform::kErrorInvalidName},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(base::ToUtf8(c.input));
    WindowsPath full;
    ASSERT_EQ(ResolveWindowsPath(c.input, CurrentFolder(), full), c.error);
    if (c.error == platform::kErrorSuccess) {
      EXPECT_EQ(base::ToUtf8(full.Text()), base::ToUtf8(c.full));
    }
  }
}

TEST(ResolveWindowsPath, AcceptsAt259UnitsAndRejectsAbove) {
  const std::u16string longest = u"C:\\" + std::u16string(200, u'a') + u"\\" + std::u16string(55, u'b');
  ASSERT_EQ(longest.size(), kMaxPathUnits);
  WindowsPath full;
  EXPECT_EQ(ResolveWindowsPath(longest, CurrentFolder(), full), platform::kErrorSuccess);
  EXPECT_EQ(ResolveWindowsPath(longest + u"c", CurrentFolder(), full), platform::kErrorFilenameExcedRange);
  // The limit is on the full path, so a short relative name can exceed it.
  EXPECT_EQ(ResolveWindowsPath(std::u16string(240, u'r'), CurrentFolder(), full), platform::kErrorFilenameExcedRange);
  EXPECT_EQ(ResolveWindowsPath(u"C:\\" + std::u16string(256, u'n'), CurrentFolder(), full),
            platform::kErrorInvalidName);
}

TEST(ParseAbsoluteWindowsPath, RequiresADrive) {
  WindowsPath full;
  EXPECT_EQ(ParseAbsoluteWindowsPath(u"D:\\Data", full), platform::kErrorSuccess);
  EXPECT_EQ(base::ToUtf8(full.Text()), "D:\\Data");
  EXPECT_NE(ParseAbsoluteWindowsPath(u"relative\\path", full), platform::kErrorSuccess);
  EXPECT_NE(ParseAbsoluteWindowsPath(u"C:relative", full), platform::kErrorSuccess);
}

}  // namespace
}  // namespace simulator::machine
