#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "scoped_folder.h"
#include "simulator/machine/machine_profile.h"
#include "simulator/machine/sandbox.h"

namespace simulator::machine {
namespace {

namespace fs = std::filesystem;

class ProfileFileTest : public ::testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path file = folder_.path() / name;
    std::ofstream(file) << text;
    return file;
  }

  testing::ScopedFolder folder_;
};

TEST_F(ProfileFileTest, LoadsAFileWithItsSandboxBesideIt) {
  const fs::path file = Write("notebook.json", R"({"windows": {"build": 22000}})");
  MachineProfile profile;
  std::string error;
  ASSERT_TRUE(LoadMachineProfile(file.c_str(), nullptr, profile, error)) << error;
  EXPECT_EQ(profile.windows.build, 22000u);
  EXPECT_EQ(profile.file, file);
  EXPECT_EQ(profile.sandbox, folder_.path() / "sandbox");

  ASSERT_TRUE(LoadMachineProfile(file.c_str(), "/elsewhere", profile, error)) << error;
  EXPECT_EQ(profile.sandbox, fs::path("/elsewhere"));
}

TEST_F(ProfileFileTest, WithoutAFileTheDefaultMachineRuns) {
  MachineProfile profile;
  std::string error;
  ASSERT_TRUE(LoadMachineProfile(nullptr, nullptr, profile, error)) << error;
  EXPECT_EQ(profile.windows.build, 19045u);
  EXPECT_TRUE(profile.file.empty());
  EXPECT_EQ(profile.sandbox, DefaultSandboxFolder());
}

TEST_F(ProfileFileTest, ErrorsNameTheFile) {
  MachineProfile profile;
  std::string error;
  const std::string missing = (folder_.path() / "missing.json").string();
  EXPECT_FALSE(LoadMachineProfile(missing.c_str(), nullptr, profile, error));
  EXPECT_EQ(error, "machine profile " + missing + ": no such file");

  const fs::path bad = Write("bad.json", R"({"windows": {"build": true}})");
  EXPECT_FALSE(LoadMachineProfile(bad.c_str(), nullptr, profile, error));
  EXPECT_EQ(error, "machine profile " + bad.string() + ": /windows/build: expected an unsigned number");
}

TEST_F(ProfileFileTest, PrepareSandboxCreatesTheFoldersAndMarksWindowsPE) {
  MachineProfile profile;
  std::string error;
  ASSERT_TRUE(
      ParseMachineProfile(R"({"windows": {"windowsPE": true}, "sandbox": "drives"})", folder_.path(), profile, error))
      << error;
  ASSERT_TRUE(PrepareSandbox(profile, error)) << error;
  const fs::path c = folder_.path() / "drives" / "C";
  EXPECT_TRUE(fs::is_directory(c / "Users/User/AppData/Local/Temp"));
  EXPECT_TRUE(fs::is_directory(c / "ProgramData"));
  EXPECT_TRUE(fs::is_directory(c / "Korvelant/Romwright"));
  EXPECT_TRUE(fs::exists(c / "Windows/system32/wpeutil.exe"));

  profile.windows.windowsPE = false;
  ASSERT_TRUE(PrepareSandbox(profile, error)) << error;
  EXPECT_FALSE(fs::exists(c / "Windows/system32/wpeutil.exe"));
}

}  // namespace
}  // namespace simulator::machine
