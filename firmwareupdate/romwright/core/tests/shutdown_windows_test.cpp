/*
 * Tests ShutdownWindows over fakes for the shutdown calls, the token security, the OS version and
 * the file system. When wpeutil.exe is present in the system folder, the expected path runs it
 * hidden with "open" and the parameter "reboot" or "shutdown", and no privilege is adjusted.
 * Otherwise the expected path calls ExitWindows with the shutdown privilege enabled during the
 * call and restored afterwards. Failures are logged as texts that the tests compare exactly. The
 * fixture's members are declared in dependency order, so each fake exists before the objects that
 * take it.
 */
#include "romwright/core/shutdown_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_test_support.h"
#include "fake_os_version.h"
#include "fake_security.h"
#include "fake_shutdown.h"

namespace romwright {
namespace {

using testing_support::FakeOsVersion;
using testing_support::FakeSecurity;
using testing_support::FakeShutdown;

// The full wpeutil path inside the system folder the fixture sets up.
constexpr char16_t kWpeutil[] = u"X:\\Windows\\System32\\wpeutil.exe";

class ShutdownWindowsTest : public ::testing::Test {
 protected:
  // Sets the folder that the Windows PE check looks in for wpeutil.exe.
  ShutdownWindowsTest() { os.systemFolder = u"X:\\Windows\\System32"; }

  bool Run(bool reboot) { return ShutdownWindows(ports, core.log, reboot); }
  std::vector<std::u16string> Logged() { return core.LoggedTexts(); }

  testing_support::CoreFakes core;
  FakeSecurity security;
  // Built with the security fake so that each recorded exit call can note whether the shutdown
  // privilege was enabled at that moment.
  FakeShutdown shutdown{&security};
  FakeOsVersion os;
  // Declared last because members are initialized in declaration order, and every fake it names
  // must already exist.
  ShutdownPorts ports{shutdown, security, os, core.files};
};

TEST_F(ShutdownWindowsTest, WindowsPERunsWpeutilHiddenAndTouchesNoPrivilege) {
  // Putting the file in the system folder makes both runs take the Windows PE path.
  core.files.SetFile(kWpeutil, "MZ");
  ASSERT_TRUE(Run(true));
  ASSERT_TRUE(Run(false));
  ASSERT_EQ(shutdown.shellCalls.size(), 2u);
  for (const FakeShutdown::ShellCall& call : shutdown.shellCalls) {
    EXPECT_EQ(call.verb, u"open");
    EXPECT_EQ(call.file, kWpeutil);
    EXPECT_EQ(call.show, platform::kSwHide);
  }
  EXPECT_EQ(shutdown.shellCalls[0].parameters, u"reboot");
  EXPECT_EQ(shutdown.shellCalls[1].parameters, u"shutdown");
  EXPECT_TRUE(shutdown.exits.empty());
  EXPECT_EQ(security.adjustments, 0);
  EXPECT_TRUE(Logged().empty());
}

TEST_F(ShutdownWindowsTest, AFailedWpeutilIsLoggedWithItsCodeAndNothingElseIsTried) {
  core.files.SetFile(kWpeutil, "MZ");
  // The results 2, 32 and 0 each count as failures, and each is logged with its own value.
  for (const intptr_t code : {intptr_t{2}, intptr_t{32}, intptr_t{0}}) {
    shutdown.shellResult = code;
    EXPECT_FALSE(Run(true));
  }
  // A failed wpeutil run never falls back to ExitWindows.
  EXPECT_TRUE(shutdown.exits.empty());
  EXPECT_EQ(Logged(), (std::vector<std::u16string>{u"Failed to run wpeutil.exe, code = 2",
                                                   u"Failed to run wpeutil.exe, code = 32",
                                                   u"Failed to run wpeutil.exe, code = 0"}));
}

TEST_F(ShutdownWindowsTest, FullWindowsEnablesTheShutdownPrivilegeForExitWindows) {
  ASSERT_TRUE(Run(true));
  ASSERT_TRUE(Run(false));
  ASSERT_EQ(shutdown.exits.size(), 2u);
  // Reboot and shutdown pass different flag values to ExitWindows.
  EXPECT_EQ(shutdown.exits[0].flags, 6u);
  EXPECT_EQ(shutdown.exits[1].flags, 13u);
  for (const FakeShutdown::ExitCall& call : shutdown.exits) {
    EXPECT_EQ(call.reason, 0u);
    // The fake saw the privilege enabled at the moment of each call.
    EXPECT_TRUE(call.privilegeEnabled);
  }
  EXPECT_TRUE(shutdown.shellCalls.empty());
  EXPECT_FALSE(security.IsEnabled(u"SeShutdownPrivilege"));  // as before
  EXPECT_EQ(security.openTokens, 0);
  EXPECT_TRUE(Logged().empty());
}

TEST_F(ShutdownWindowsTest, WithoutTheShutdownPrivilegeExitWindowsFails) {
  // With the privilege not held, enabling still reports success, so ExitWindows is tried once and
  // fails.
  security.Find(u"SeShutdownPrivilege")->held = false;
  EXPECT_FALSE(Run(true));
  ASSERT_EQ(shutdown.exits.size(), 1u);
  EXPECT_EQ(Logged(), std::vector<std::u16string>{u"Failed to shutdown Windows"});
  EXPECT_EQ(security.openTokens, 0);
}

TEST_F(ShutdownWindowsTest, ThePrivilegeStateAfterEqualsTheStateBefore) {
  // Covers four cases: the result follows only the exit error, and the privilege ends as it was
  // before.
  for (const bool enabledBefore : {false, true}) {
    for (const platform::Win32Error exitError : {platform::kErrorSuccess, platform::kErrorAccessDenied}) {
      SCOPED_TRACE(testing::Message() << "enabled " << enabledBefore << " error " << exitError);
      security.Find(u"SeShutdownPrivilege")->enabled = enabledBefore;
      shutdown.exitError = exitError;
      EXPECT_EQ(Run(false), exitError == platform::kErrorSuccess);
      EXPECT_EQ(security.IsEnabled(u"SeShutdownPrivilege"), enabledBefore);
    }
  }
}

TEST_F(ShutdownWindowsTest, ATokenThatCannotBeOpenedEndsBeforeExitWindows) {
  // Failing to open the token stops the run before ExitWindows, and nothing is logged.
  security.openError = platform::kErrorAccessDenied;
  EXPECT_FALSE(Run(true));
  EXPECT_TRUE(shutdown.exits.empty());
  EXPECT_TRUE(Logged().empty());
}

}  // namespace
}  // namespace romwright
