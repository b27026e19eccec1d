/*
 * Tests CScopedPrivilege and CAuthority against FakeSecurity, which keeps each privilege's held
 * and enabled flags and counts open tokens and adjustments. A privilege enabled through a
 * CScopedPrivilege is expected to stay enabled only while that object lives. When the object goes
 * away, the earlier state returns and the token is closed. Each step that can fail (open, lookup,
 * adjust) is broken by setting one FakeSecurity error field, and the test then checks that nothing
 * was adjusted and no token stays open.
 */
#include "romwright/core/scoped_privilege.h"

#include <gtest/gtest.h>

#include "fake_security.h"
#include "romwright/core/authority.h"

namespace romwright {
namespace {

using testing_support::FakeSecurity;

TEST(CScopedPrivilege, EnablesForTheScopeAndRestoresThePreviousState) {
  FakeSecurity security;
  {
    CScopedPrivilege privilege(security);
    ASSERT_TRUE(privilege.EnablePrivilege(u"SeShutdownPrivilege"));
    EXPECT_EQ(privilege.lastError(), platform::kErrorSuccess);
    EXPECT_TRUE(security.IsEnabled(u"SeShutdownPrivilege"));
    // One token stays open for the whole lifetime of the scoped object, not just for the call.
    EXPECT_EQ(security.openTokens, 1);
  }
  EXPECT_FALSE(security.IsEnabled(u"SeShutdownPrivilege"));
  EXPECT_EQ(security.openTokens, 0);

  // Enabled before: still enabled after.
  security.Find(u"SeShutdownPrivilege")->enabled = true;
  {
    CScopedPrivilege privilege(security);
    ASSERT_TRUE(privilege.EnablePrivilege(u"SeShutdownPrivilege"));
  }
  EXPECT_TRUE(security.IsEnabled(u"SeShutdownPrivilege"));
}

TEST(CScopedPrivilege, APrivilegeNotHeldStillCountsAsEnabled) {
  FakeSecurity security;
  // The token lacks the privilege altogether, yet the test expects success from EnablePrivilege
  // while the fake still reports it disabled.
  security.Find(u"SeShutdownPrivilege")->held = false;
  CScopedPrivilege privilege(security);
  EXPECT_TRUE(privilege.EnablePrivilege(u"SeShutdownPrivilege"));
  EXPECT_FALSE(security.IsEnabled(u"SeShutdownPrivilege"));
}

TEST(CScopedPrivilege, AFailingStepRestoresNothingAndClosesTheToken) {
  struct Case {
    const char* what;
    // A pointer to a FakeSecurity error member picks which step each case breaks, so one loop
    // covers all three.
    platform::Win32Error FakeSecurity::*fault;
    platform::Win32Error error;
  };
  const Case cases[] = {
      {"open", &FakeSecurity::openError, platform::kErrorAccessDenied},
      {"lookup", &FakeSecurity::lookupError, platform::kErrorNoSuchPrivilege},
      {"adjust", &FakeSecurity::adjustError, platform::kErrorInvalidParameter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSecurity security;
    // Only the chosen step's error is set, so the other two steps behave normally.
    security.*c.fault = c.error;
    {
      CScopedPrivilege privilege(security);
      EXPECT_FALSE(privilege.EnablePrivilege(u"SeShutdownPrivilege"));
      EXPECT_EQ(privilege.lastError(), c.error);
    }
    EXPECT_EQ(security.adjustments, 0);  // no restore without an adjustment
    EXPECT_EQ(security.openTokens, 0);
    EXPECT_FALSE(security.IsEnabled(u"SeShutdownPrivilege"));
  }

  FakeSecurity security;
  CScopedPrivilege privilege(security);
  // With no fault injected, the default fake rejects this name with kErrorNoSuchPrivilege.
  EXPECT_FALSE(privilege.EnablePrivilege(u"SeRebootPrivilege"));
  EXPECT_EQ(privilege.lastError(), platform::kErrorNoSuchPrivilege);
}

TEST(CAuthority, AdministratorsMembershipOfTheToken) {
  FakeSecurity security;
  // A fresh CAuthority is built after the flag changes, so the second check sees the new
  // membership.
  EXPECT_TRUE(CAuthority(security).IsAdministrator());
  security.administrator = false;
  EXPECT_FALSE(CAuthority(security).IsAdministrator());
}

}  // namespace
}  // namespace romwright
