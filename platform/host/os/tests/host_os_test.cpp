#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/host_firmware_environment.h"
#include "platform/host/host_os_version.h"
#include "platform/host/host_security.h"
#include "platform/host/host_windowing.h"
#include "simulator/machine/machine_profile.h"

namespace platform::host {
namespace {

using simulator::machine::MachineProfile;

MachineProfile Profile(const char* json) {
  MachineProfile profile;
  std::string error;
  EXPECT_TRUE(simulator::machine::ParseMachineProfile(json, {}, profile, error)) << error;
  return profile;
}

TEST(HostOsVersion, AnswersTheProfilesWindows) {
  struct Case {
    const char* json;
    uint16_t architecture;
  };
  const Case cases[] = {{R"({"windows": {"processor": "x64"}})", 9}, {R"({"windows": {"processor": "x86"}})", 0}};
  for (const Case& c : cases) {
    const MachineProfile profile = Profile(c.json);
    HostOsVersion os(profile.windows, profile.folders.system);
    uint16_t architecture = 0xFFFF;
    ASSERT_TRUE(os.NativeProcessorArchitecture(architecture));
    EXPECT_EQ(architecture, c.architecture);
  }

  const MachineProfile profile = Profile(
      R"({"windows": {"major": 6, "minor": 1, "build": 7601, "servicePackMajor": 1}, "folders": {"system": "D:\\Win\\System32"}})");
  HostOsVersion os(profile.windows, profile.folders.system);
  OsVersionRecord basic;
  ASSERT_TRUE(os.VersionEx(false, basic));
  EXPECT_EQ(basic.major, 6u);
  EXPECT_EQ(basic.minor, 1u);
  EXPECT_EQ(basic.build, 7601u);
  EXPECT_EQ(basic.platformId, kVerPlatformWin32Nt);
  EXPECT_EQ(basic.servicePackMajor, 0u);  // only the extended record carries it
  OsVersionRecord extended;
  ASSERT_TRUE(os.VersionEx(true, extended));
  EXPECT_EQ(extended.servicePackMajor, 1u);
  std::u16string system;
  ASSERT_EQ(os.SystemFolder(system), kErrorSuccess);
  EXPECT_EQ(system, u"D:\\Win\\System32");
}

TEST(HostWindowing, ClassBeforeWindowAndTheProfilesFaults) {
  const MachineProfile plain = Profile("{}");
  HostWindowing windowing(plain.windowsFaults, plain.windows.keyboardLayout);
  EXPECT_EQ(windowing.KeyboardLayout(), 0x04090409u);
  EXPECT_EQ(windowing.CreateHiddenOwnerWindow(u"Owner", u"Title"), 0u);
  EXPECT_EQ(windowing.lastError(), kErrorCannotFindWndClass);
  ASSERT_TRUE(windowing.RegisterOwnerWindowClass(u"Owner"));
  EXPECT_FALSE(windowing.RegisterOwnerWindowClass(u"OWNER"));
  EXPECT_EQ(windowing.lastError(), kErrorClassAlreadyExists);
  const WindowHandle window = windowing.CreateHiddenOwnerWindow(u"owner", u"Title");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(windowing.windows().size(), 1u);
  windowing.DestroyOwnerWindow(window);
  EXPECT_TRUE(windowing.windows().empty());

  const MachineProfile faulty = Profile(R"({"faults": {"registerWindowClass": 8}})");
  HostWindowing noClass(faulty.windowsFaults, faulty.windows.keyboardLayout);
  EXPECT_FALSE(noClass.RegisterOwnerWindowClass(u"Owner"));
  EXPECT_EQ(noClass.lastError(), 8u);

  const MachineProfile noWindow = Profile(R"({"faults": {"createWindow": 1400}, "windows": {"keyboardLayout": 1041}})");
  HostWindowing failing(noWindow.windowsFaults, noWindow.windows.keyboardLayout);
  ASSERT_TRUE(failing.RegisterOwnerWindowClass(u"Owner"));
  EXPECT_EQ(failing.CreateHiddenOwnerWindow(u"Owner", u"Title"), 0u);
  EXPECT_EQ(failing.lastError(), 1400u);
  EXPECT_EQ(failing.KeyboardLayout(), 1041u);
}

PrivilegeState Enable(uint64_t luid) { return {luid, kSePrivilegeEnabled, 1}; }

TEST(HostSecurity, AdjustingChangesHeldPrivilegesOnlyAndReportsThePreviousState) {
  const MachineProfile profile = Profile(R"({"windows": {"administrator": false,
      "privileges": {"SeShutdownPrivilege": "disabled", "SeSystemEnvironmentPrivilege": null,
                     "SeChangeNotifyPrivilege": "enabled"}}})");
  TokenPrivileges privileges(profile.windows.privileges);
  HostSecurity security(profile.windows.administrator, privileges);
  EXPECT_FALSE(security.IsAdministratorsMember());

  std::unique_ptr<ProcessToken> token;
  ASSERT_EQ(security.OpenProcessToken(token), kErrorSuccess);
  EXPECT_EQ(security.openTokens(), 1);
  uint64_t shutdown = 0;
  uint64_t environment = 0;
  uint64_t changeNotify = 0;
  ASSERT_EQ(token->LookupPrivilege(u"seshutdownprivilege", shutdown), kErrorSuccess);
  ASSERT_EQ(token->LookupPrivilege(u"SeSystemEnvironmentPrivilege", environment), kErrorSuccess);
  ASSERT_EQ(token->LookupPrivilege(u"SeChangeNotifyPrivilege", changeNotify), kErrorSuccess);
  EXPECT_EQ(shutdown, 19u);
  EXPECT_EQ(environment, 22u);
  uint64_t unknown = 0;
  EXPECT_EQ(token->LookupPrivilege(u"SeRebootPrivilege", unknown), kErrorNoSuchPrivilege);

  // Held and disabled: enabled now, the previous state says disabled; restoring it disables again.
  PrivilegeState previous;
  ASSERT_EQ(token->AdjustPrivileges(Enable(shutdown), previous), kErrorSuccess);
  EXPECT_EQ(previous.count, 1u);
  EXPECT_EQ(previous.luid, shutdown);
  EXPECT_EQ(previous.attributes, 0u);
  EXPECT_TRUE(privileges.IsEnabled(u"SeShutdownPrivilege"));
  PrivilegeState unused;
  ASSERT_EQ(token->AdjustPrivileges(previous, unused), kErrorSuccess);
  EXPECT_FALSE(privileges.IsEnabled(u"SeShutdownPrivilege"));

  // Already enabled: nothing changes and nothing is to be restored.
  ASSERT_EQ(token->AdjustPrivileges(Enable(changeNotify), previous), kErrorSuccess);
  EXPECT_EQ(previous.count, 0u);
  ASSERT_EQ(token->AdjustPrivileges(previous, unused), kErrorSuccess);
  EXPECT_TRUE(privileges.IsEnabled(u"SeChangeNotifyPrivilege"));

  // Not held: the adjustment succeeds but enables nothing.
  ASSERT_EQ(token->AdjustPrivileges(Enable(environment), previous), kErrorSuccess);
  EXPECT_EQ(previous.count, 0u);
  EXPECT_FALSE(privileges.IsEnabled(u"SeSystemEnvironmentPrivilege"));

  token.reset();
  EXPECT_EQ(security.openTokens(), 0);
}

TEST(HostFirmwareEnvironment, BootModeEntryPointsAndPrivilege) {
  struct Case {
    const char* json;
    bool enable;             // SeSystemEnvironmentPrivilege enabled before the read
    bool ex;                 // the Ex form
    Win32Error error;
  };
  const Case cases[] = {
      {R"({})", true, true, kErrorEnvvarNotFound},
      {R"({})", true, false, kErrorEnvvarNotFound},
      {R"({"windows": {"bootMode": "Legacy"}})", true, true, kErrorInvalidFunction},
      {R"({"windows": {"bootMode": "Legacy"}})", false, true, kErrorPrivilegeNotHeld},
      {R"({})", false, false, kErrorPrivilegeNotHeld},
      {R"({"windows": {"firmwareFunctions": ["GetFirmwareEnvironmentVariableW"]}})", true, true, kErrorProcNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.json << " enable " << c.enable << " ex " << c.ex);
    const MachineProfile profile = Profile(c.json);
    TokenPrivileges privileges(profile.windows.privileges);
    PrivilegeState previous;
    if (c.enable) {
      ASSERT_EQ(privileges.Adjust(Enable(22), previous), kErrorSuccess);
    }
    HostFirmwareEnvironment firmware(profile.windows, privileges);
    uint8_t byte = 0;
    uint32_t attributes = 0;
    Win32Error error = kErrorSuccess;
    EXPECT_EQ(firmware.GetVariable(u"", u"{00000000-0000-0000-0000-000000000000}", {&byte, 1},
                                   c.ex ? &attributes : nullptr, error),
              0u);
    EXPECT_EQ(error, c.error);
  }
  const MachineProfile none = Profile(R"({"windows": {"firmwareFunctions": []}})");
  TokenPrivileges privileges(none.windows.privileges);
  HostFirmwareEnvironment firmware(none.windows, privileges);
  EXPECT_FALSE(firmware.HasGetVariable());
  EXPECT_FALSE(firmware.HasGetVariableEx());
}

}  // namespace
}  // namespace platform::host
