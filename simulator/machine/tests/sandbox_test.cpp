#include "simulator/machine/sandbox.h"

#include <gtest/gtest.h>

#include <fstream>

#include "scoped_folder.h"

namespace simulator::machine {
namespace {

namespace fs = std::filesystem;

class SandboxTest : public ::testing::Test {
 protected:
  SandboxTest() : sandbox_(folder_.path(), Current()) {
    fs::create_directories(folder_.path() / "C/ProgramData/Korvelant");
    fs::create_directories(folder_.path() / "C/Work");
    std::ofstream(folder_.path() / "C/ProgramData/Korvelant/Romwright.log") << "log";
  }

  static WindowsPath Current() {
    WindowsPath current;
    current.components = {u"Work"};
    return current;
  }

  SandboxEntry Locate(std::u16string_view path) {
    SandboxEntry entry;
    EXPECT_EQ(sandbox_.Locate(path, entry), platform::kErrorSuccess);
    return entry;
  }

  testing::ScopedFolder folder_;
  Sandbox sandbox_;
};

TEST_F(SandboxTest, FindsExistingNamesWhateverTheirCase) {
  const SandboxEntry entry = Locate(u"c:\\PROGRAMDATA\\korvelant\\ROMWRIGHT.LOG");
  EXPECT_TRUE(entry.exists);
  EXPECT_FALSE(entry.isFolder);
  EXPECT_TRUE(entry.parentIsFolder);
  EXPECT_EQ(entry.hostPath, folder_.path() / "C/ProgramData/Korvelant/Romwright.log");
}

TEST_F(SandboxTest, NewNamesKeepTheCaseGiven) {
  const SandboxEntry entry = Locate(u"C:\\programdata\\Korvelant\\New\\Name.TXT");
  EXPECT_FALSE(entry.exists);
  EXPECT_FALSE(entry.parentIsFolder);
  EXPECT_EQ(entry.hostPath, folder_.path() / "C/ProgramData/Korvelant/New/Name.TXT");
}

TEST_F(SandboxTest, TellsMissingParentsApart) {
  EXPECT_TRUE(Locate(u"new.txt").parentIsFolder);  // in the current folder
  EXPECT_EQ(Locate(u"new.txt").hostPath, folder_.path() / "C/Work/new.txt");
  EXPECT_FALSE(Locate(u"C:\\ProgramData\\Korvelant\\Romwright.log\\below").parentIsFolder);
  EXPECT_FALSE(Locate(u"D:\\anything").parentIsFolder);  // no such drive
  const SandboxEntry root = Locate(u"C:\\");
  EXPECT_TRUE(root.exists);
  EXPECT_TRUE(root.isFolder);
}

TEST_F(SandboxTest, PassesOnPathErrors) {
  SandboxEntry entry;
  EXPECT_EQ(sandbox_.Locate(u"\\\\server\\share", entry), platform::kErrorBadPathName);
  EXPECT_EQ(sandbox_.Locate(u"C:\\bad>name", entry), platform::kErrorInvalidName);
}

TEST_F(SandboxTest, CreateFoldersMakesTheWholeChain) {
  WindowsPath folder;
  ASSERT_EQ(ParseAbsoluteWindowsPath(u"C:\\programdata\\Korvelant\\Romwright\\Logs", folder), platform::kErrorSuccess);
  ASSERT_TRUE(sandbox_.CreateFolders(folder));
  EXPECT_TRUE(fs::is_directory(folder_.path() / "C/ProgramData/Korvelant/Romwright/Logs"));
}

}  // namespace
}  // namespace simulator::machine
