// The ports of the update program's run against the real system: what can be asked without
// ending the session (ExitWindowsEx is not called).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "base/text.h"
#include "platform/platform.h"
#include "temp_folder.h"

namespace platform::win32 {
namespace {

TEST(Win32OsVersion, VersionRecordsAndTheSystemFolder) {
  OsVersion& os = *ProcessPlatform().osVersion;
  uint16_t architecture = 0xFFFF;
  ASSERT_TRUE(os.NativeProcessorArchitecture(architecture));
  EXPECT_EQ(architecture, 9);  // AMD64: the tier runs the 64-bit build

  OsVersionRecord basic;
  OsVersionRecord extended;
  ASSERT_TRUE(os.VersionEx(false, basic));
  ASSERT_TRUE(os.VersionEx(true, extended));
  EXPECT_EQ(basic.platformId, kVerPlatformWin32Nt);
  EXPECT_GE(basic.major, 5u);
  EXPECT_EQ(extended.major, basic.major);
  EXPECT_EQ(extended.build, basic.build);

  std::u16string system;
  ASSERT_EQ(os.SystemFolder(system), kErrorSuccess);
  EXPECT_NE(system.back(), u'\\');
  EXPECT_TRUE(testing::IsFolder(system)) << base::ToUtf8(system);
}

TEST(Win32Security, PrivilegesAreLookedUpAndRestored) {
  Security& security = *ProcessPlatform().security;
  std::unique_ptr<ProcessToken> token;
  ASSERT_EQ(security.OpenProcessToken(token), kErrorSuccess);
  uint64_t shutdown = 0;
  ASSERT_EQ(token->LookupPrivilege(u"SeShutdownPrivilege", shutdown), kErrorSuccess);
  EXPECT_EQ(shutdown, 19u);
  uint64_t unknown = 0;
  EXPECT_EQ(token->LookupPrivilege(u"SeRebootPrivilege", unknown), kErrorNoSuchPrivilege);

  PrivilegeState previous;
  ASSERT_EQ(token->AdjustPrivileges({shutdown, kSePrivilegeEnabled, 1}, previous), kErrorSuccess);
  PrivilegeState restored;
  ASSERT_EQ(token->AdjustPrivileges(previous, restored), kErrorSuccess);
  // Restoring gives back what the first adjustment changed, if anything.
  EXPECT_EQ(restored.count, previous.count);
}

TEST(Win32Windowing, AClassThenAHiddenWindowOfIt) {
  Windowing& windowing = *ProcessPlatform().windowing;
  const std::u16string className = u"Romwright Test Owner Window Class";
  ASSERT_TRUE(windowing.RegisterOwnerWindowClass(className));
  EXPECT_FALSE(windowing.RegisterOwnerWindowClass(className));  // already registered
  EXPECT_EQ(windowing.CreateHiddenOwnerWindow(u"No Such Class", u"Title"), 0u);
  const WindowHandle window = windowing.CreateHiddenOwnerWindow(className, u"Title");
  // The tier runs Wine without a display, where no window can be made.
  if (window == 0) GTEST_SKIP() << "no window without a display driver";
  windowing.DestroyOwnerWindow(window);
}

TEST(Win32ComRuntime, MultithreadedApartmentOnAFreshThread) {
  HResult apartment = kEFail;
  HResult securityResult = kEFail;
  std::thread([&] {
    ComRuntime& com = *ProcessPlatform().com;
    apartment = com.InitializeMultithreaded();
    if (apartment >= 0) {
      securityResult = com.InitializeSecurity();
      com.Uninitialize();
    }
  }).join();
  EXPECT_GE(apartment, 0);
  EXPECT_TRUE(securityResult == kSOk || securityResult == kRpcETooLate) << std::hex << securityResult;
}

TEST(Win32FirmwareEnvironment, TheNamelessVariableCannotBeRead) {
  FirmwareEnvironment& firmware = *ProcessPlatform().firmwareEnvironment;
  if (!firmware.HasGetVariable()) GTEST_SKIP() << "no GetFirmwareEnvironmentVariableW";
  uint8_t byte = 0;
  Win32Error error = kErrorSuccess;
  EXPECT_EQ(firmware.GetVariable(u"", u"{00000000-0000-0000-0000-000000000000}", {&byte, 1}, nullptr, error), 0u);
  EXPECT_NE(error, kErrorSuccess);
}

TEST(Win32Shutdown, ShellExecuteOfAMissingFileFails) {
  const intptr_t result = ProcessPlatform().shutdown->ShellExecute(u"open", u"C:\\no\\such\\wpeutil.exe", u"reboot",
                                                                   kSwHide);
  EXPECT_LE(result, 32);
}

}  // namespace
}  // namespace platform::win32
