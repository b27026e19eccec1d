/*
 * Tests the path helpers. AppendPathComponent joins with one backslash under the 260-unit limit.
 * ResolveProgramRelativePath expands environment variables and anchors a relative result at the
 * program's folder. AppendSharedFolder creates missing folders and keeps existing ones.
 */
#include "romwright/core/folders.h"

#include <gtest/gtest.h>

#include "fake_system.h"
#include "memory_file_system.h"

namespace romwright {
namespace {

TEST(AppendPathComponentTest, JoinsWithOneBackslashWithinThePathLimit) {
  std::u16string path = u"C:\\ProgramData";
  EXPECT_TRUE(AppendPathComponent(path, u"Korvelant"));
  EXPECT_EQ(path, u"C:\\ProgramData\\Korvelant");
  std::u16string rooted = u"C:\\";
  // A leading backslash on the component and a trailing one on the path collapse into one.
  EXPECT_TRUE(AppendPathComponent(rooted, u"\\x"));
  EXPECT_EQ(rooted, u"C:\\x");
  std::u16string longPath(250, u'a');
  // 250 units plus a backslash plus 9 make 260, which leaves no room for the terminator, so the
  // call fails and path stays unchanged; with 8 units the result has 259 and fits.
  EXPECT_FALSE(AppendPathComponent(longPath, u"123456789"));  // 260 units leave no terminator
  EXPECT_EQ(longPath, std::u16string(250, u'a'));
  std::u16string fits(250, u'a');
  EXPECT_TRUE(AppendPathComponent(fits, u"12345678"));
}

// Variables are expanded first; a non-absolute result, including one with an undefined variable
// left as written, is placed under the program's folder.
TEST(ResolveProgramRelativePathTest, ExpandsAndAnchorsRelativePaths) {
  fakes::FakeSystem system;
  system.programPath = u"C:\\Korvelant\\Romwright.exe";
  system.environment[u"TEMP"] = u"C:\\Temp";
  system.environment[u"SUB"] = u"logs";
  struct {
    std::u16string path, expected;
  } cases[] = {
      {u"%TEMP%\\r.log", u"C:\\Temp\\r.log"},
      {u"%SUB%\\r.log", u"C:\\Korvelant\\logs\\r.log"},
      {u"r.log", u"C:\\Korvelant\\r.log"},
      {u"D:\\x\\r.log", u"D:\\x\\r.log"},
      {u"\\\\server\\share\\r.log", u"\\\\server\\share\\r.log"},
      {u"%UNDEFINED%\\r.log", u"C:\\Korvelant\\%UNDEFINED%\\r.log"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveProgramRelativePath(system, c.path), c.expected);
}

TEST(AppendSharedFolderTest, CreatesTheFolderOnce) {
  fakes::MemoryFileSystem files;
  files.CreateFolder(u"C:\\ProgramData");
  std::u16string path = u"C:\\ProgramData";
  EXPECT_TRUE(AppendSharedFolder(files, path, u"Korvelant"));
  EXPECT_TRUE(AppendSharedFolder(files, path, u"Romwright"));
  EXPECT_EQ(path, u"C:\\ProgramData\\Korvelant\\Romwright");
  EXPECT_TRUE(files.IsFolder(path));
  // A second run finds the folders with last run's log in them and keeps both.
  const std::u16string log = path + u"\\Romwright.log";
  files.SetFile(log, "last run");
  std::u16string again = u"C:\\ProgramData";
  EXPECT_TRUE(AppendSharedFolder(files, again, u"Korvelant"));
  EXPECT_TRUE(AppendSharedFolder(files, again, u"Romwright"));
  EXPECT_EQ(again, path);
  EXPECT_EQ(files.FileBytes(log), (std::vector<uint8_t>{'l', 'a', 's', 't', ' ', 'r', 'u', 'n'}));
}

}  // namespace
}  // namespace romwright
