#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/host/host_platform.h"
#include "platform/platform.h"
#include "scoped_folder.h"

namespace platform::host {
namespace {

namespace fs = std::filesystem;

// Runs first, in a child process, before this process has built its platform.
TEST(ProcessPlatformDeathTest, ABadProfileEndsTheProcessWithCode1) {
  GTEST_FLAG_SET(death_test_style, "fast");
  simulator::machine::testing::ScopedFolder folder;
  const fs::path profile = folder.path() / "bad.json";
  std::ofstream(profile) << R"({"windows": {"bootMode": "BIOS"}})";
  EXPECT_EXIT(
      {
        setenv("ROMWRIGHT_MACHINE", profile.c_str(), 1);
        ProcessPlatform();
      },
      testing::ExitedWithCode(1), "simulated machine: machine profile .*bad.json: /windows/bootMode: ");
}

TEST(ProcessPlatform, WiresTheMachineOfTheProfile) {
  simulator::machine::testing::ScopedFolder folder;
  const fs::path profile = folder.path() / "machine.json";
  std::ofstream(profile) << R"({"windows": {"uiLanguage": 1041}, "folders": {"temp": "C:\\Temp"}})";
  const fs::path sandbox = folder.path() / "drives";
  setenv("ROMWRIGHT_MACHINE", profile.c_str(), 1);
  setenv("ROMWRIGHT_SANDBOX", sandbox.c_str(), 1);
  const char* argv[] = {"/build/romwright", "LogLevel=2", "new image.rom"};
  SetArguments(3, argv);

  Platform& platform = ProcessPlatform();
  ASSERT_EQ(&platform, &ProcessPlatform());
  EXPECT_EQ(ProcessMachine().profile().windows.uiLanguage, 1041);
  EXPECT_TRUE(fs::is_directory(sandbox / "C/Temp"));  // the sandbox was prepared

  const std::u16string commandLine = platform.system->CommandLine();
  EXPECT_EQ(base::ToUtf8(commandLine), "C:\\Korvelant\\Romwright\\Romwright.exe LogLevel=2 \"new image.rom\"");
  std::vector<std::u16string> arguments;
  ASSERT_TRUE(platform.commandLine->Split(commandLine, arguments));
  ASSERT_EQ(arguments.size(), 3u);
  EXPECT_EQ(base::ToUtf8(arguments[2]), "new image.rom");

  ASSERT_TRUE(platform.ini->WriteString(u"Settings", u"LogLevel", u"2", u"C:\\Temp\\Romwright.ini"));
  EXPECT_EQ(platform.ini->GetInt(u"settings", u"loglevel", 0, u"c:\\temp\\romwright.INI"), 2u);
  EXPECT_TRUE(fs::exists(sandbox / "C/Temp/Romwright.ini"));
  ASSERT_NE(platform.resources, nullptr);
  ASSERT_NE(platform.decompressor, nullptr);
  EXPECT_TRUE(platform.decompressor->Available());
  ASSERT_NE(platform.ui, nullptr);

  // The simulated Windows of the profile: its system folder, where wpeutil.exe is absent (no PE).
  std::u16string systemFolder;
  ASSERT_EQ(platform.osVersion->SystemFolder(systemFolder), kErrorSuccess);
  EXPECT_FALSE(platform.files->Exists(systemFolder + u"\\wpeutil.exe"));
  EXPECT_TRUE(platform.security->IsAdministratorsMember());
  EXPECT_TRUE(platform.firmwareEnvironment->HasGetVariableEx());
  EXPECT_EQ(platform.windowing->KeyboardLayout(), 0x04090409u);
  EXPECT_EQ(platform.com->InitializeMultithreaded(), kSOk);
  Win32Error error = kErrorSuccess;
  EXPECT_FALSE(platform.shutdown->ExitWindows(kEwxReboot | kEwxForce, 0, error));  // the privilege is disabled
  EXPECT_EQ(error, kErrorPrivilegeNotHeld);

  // The BIOS answers the driver's misc functions: MF011F gives the default notebook's BIOS id.
  std::vector<uint8_t> packet{0x1F, 0x01, 10, 0, 80, 0, 0, 0};
  packet.resize(80);
  ProcessMachine().driver().misc().Dispatch(packet);
  EXPECT_EQ(packet[0], 0);
  EXPECT_EQ(std::string(packet.begin() + 8, packet.begin() + 16), "KVLU14A1");
  EXPECT_FALSE(ProcessMachine().bios().Restart().updated);  // nothing was requested
}

}  // namespace
}  // namespace platform::host
