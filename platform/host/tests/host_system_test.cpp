#include "platform/host/host_system.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/text.h"
#include "platform/host/system_messages.h"

namespace platform::host {
namespace {

simulator::machine::MachineProfile Profile(const char* json) {
  simulator::machine::MachineProfile profile;
  std::string error;
  EXPECT_TRUE(simulator::machine::ParseMachineProfile(json, "/profiles", profile, error)) << error;
  return profile;
}

TEST(HostSystem, GivesTheMachinesFoldersEnvironmentAndCommandLine) {
  HostSystem system(Profile(R"({"environment": {"Vendor": "Korvelant"}})"), u"Romwright.exe a=1");
  std::u16string text;
  ASSERT_EQ(system.TempFolder(text), kErrorSuccess);
  EXPECT_EQ(base::ToUtf8(text), "C:\\Users\\User\\AppData\\Local\\Temp\\");
  ASSERT_EQ(system.CommonAppDataFolder(text), kErrorSuccess);
  EXPECT_EQ(base::ToUtf8(text), "C:\\ProgramData");
  ASSERT_EQ(system.CurrentFolder(text), kErrorSuccess);
  EXPECT_EQ(base::ToUtf8(text), "C:\\Korvelant\\Romwright");
  ASSERT_EQ(system.ProgramPath(text), kErrorSuccess);
  EXPECT_EQ(base::ToUtf8(text), "C:\\Korvelant\\Romwright\\Romwright.exe");
  ASSERT_EQ(system.ExpandEnvironment(u"%SystemRoot%\\%vendor%\\%TEMP%", text), kErrorSuccess);
  EXPECT_EQ(base::ToUtf8(text), "C:\\Windows\\Korvelant\\C:\\Users\\User\\AppData\\Local\\Temp");
  EXPECT_EQ(base::ToUtf8(system.CommandLine()), "Romwright.exe a=1");
}

TEST(HostSystem, UsesTheProfilesFixedClock) {
  HostSystem system(Profile(R"({"localTime": "2023-07-04T09:05:01"})"), u"");
  const LocalTime now = system.Now();
  EXPECT_EQ(now.year, 2023);
  EXPECT_EQ(now.month, 7);
  EXPECT_EQ(now.day, 4);
  EXPECT_EQ(now.hour, 9);
  EXPECT_EQ(now.minute, 5);
  EXPECT_EQ(now.second, 1);
}

TEST(HostSystem, LastErrorBelongsToTheThread) {
  HostSystem system(Profile("{}"), u"");
  system.SetLastError(kErrorSharingViolation);
  Win32Error seenByOtherThread = 0xFFFFFFFF;
  std::thread([&] {
    seenByOtherThread = system.LastError();
    system.SetLastError(kErrorAccessDenied);
  }).join();
  EXPECT_EQ(seenByOtherThread, kErrorSuccess);
  EXPECT_EQ(system.LastError(), kErrorSharingViolation);
}

TEST(SystemMessageText, EveryKnownTextEndsWithCrLfAndOthersAreEmpty) {
  const Win32Error known[] = {0,   1,   2,   3,   5,   6,   8,   13,  14,  29,   30,   32,   38,  50,  80,  87,
                              112, 122, 123, 126, 127, 145, 161, 183, 193, 206, 234, 1812, 1813, 1814, 1815};
  for (Win32Error code : known) {
    SCOPED_TRACE(code);
    const std::u16string text = SystemMessageText(code);
    ASSERT_GT(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
    EXPECT_EQ(text.find(u"\r\n"), text.size() - 2);  // one line
  }
  EXPECT_EQ(base::ToUtf8(SystemMessageText(kErrorSharingViolation)),
            "The process cannot access the file because it is being used by another process.\r\n");
  EXPECT_EQ(base::ToUtf8(SystemMessageText(193)), "%1 is not a valid Win32 application.\r\n");
  EXPECT_TRUE(SystemMessageText(4).empty());
  EXPECT_TRUE(SystemMessageText(0xFFFFFFFF).empty());
}

}  // namespace
}  // namespace platform::host
