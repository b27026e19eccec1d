/*
 * Tests that ProbeBootMode answers Legacy only when the plain firmware-variable entry point is
 * missing or the read fails with ERROR_INVALID_FUNCTION, and UEFI in every other case. Each case
 * wires a FakeFirmwareEnvironment to a FakeSecurity token. That lets the fake see whether
 * SeSystemEnvironmentPrivilege was enabled during the read. Afterwards the test checks that the
 * privilege was disabled again and every token handle closed.
 */
#include "romwright/core/boot_mode.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_firmware_environment.h"
#include "fake_security.h"

namespace romwright {
namespace {

using testing_support::FakeFirmwareEnvironment;
using testing_support::FakeSecurity;

// The Ex entry point alone decides nothing: a missing Ex form still reads through the plain one,
// and only a missing plain form skips the read.
TEST(ProbeBootMode, LegacyOnlyWithoutTheEntryPointOrOnErrorInvalidFunction) {
  struct Case {
    const char* what;
    bool hasPlain;
    bool hasEx;
    platform::Win32Error error;  // of the read
    const char16_t* mode;
  };
  const Case cases[] = {
      {"no entry point", false, true, platform::kErrorInvalidFunction, u"Legacy"},
      {"legacy BIOS", true, true, platform::kErrorInvalidFunction, u"Legacy"},
      {"legacy BIOS, plain form", true, false, platform::kErrorInvalidFunction, u"Legacy"},
      {"no such variable", true, true, platform::kErrorEnvvarNotFound, u"UEFI"},
      {"no access", true, false, 998, u"UEFI"},
      {"read succeeds", true, true, platform::kErrorSuccess, u"UEFI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSecurity security;
    FakeFirmwareEnvironment firmware(&security);
    firmware.hasGetVariable = c.hasPlain;
    firmware.hasGetVariableEx = c.hasEx;
    firmware.error = c.error;
    EXPECT_EQ(std::u16string(ProbeBootMode(firmware, security)), c.mode);
    // Without the plain entry point the probe must not read at all, so nothing more is checked for
    // that case.
    if (!c.hasPlain) {
      EXPECT_TRUE(firmware.reads.empty());
      continue;
    }
    // Exactly one read, through the Ex form whenever it is resolved, made with the privilege
    // enabled.
    ASSERT_EQ(firmware.reads.size(), 1u);
    const FakeFirmwareEnvironment::Read& read = firmware.reads[0];
    EXPECT_EQ(read.name, u"");
    EXPECT_EQ(read.guid, u"{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(read.bufferSize, 1u);
    EXPECT_EQ(read.ex, c.hasEx);
    EXPECT_TRUE(read.privilegeEnabled);
    EXPECT_FALSE(security.IsEnabled(u"SeSystemEnvironmentPrivilege"));  // restored
    EXPECT_EQ(security.openTokens, 0);
  }
}

// A refused read fails with a privilege error rather than ERROR_INVALID_FUNCTION, so it counts as
// UEFI. The test shows this once for a token that cannot be opened and once for a privilege that
// is not held.
TEST(ProbeBootMode, APrivilegeFailureReadsAsUefi) {
  FakeSecurity security;
  security.openError = platform::kErrorAccessDenied;
  FakeFirmwareEnvironment firmware(&security);  // a legacy machine, but the read is refused first
  EXPECT_EQ(std::u16string(ProbeBootMode(firmware, security)), u"UEFI");
  ASSERT_EQ(firmware.reads.size(), 1u);
  EXPECT_FALSE(firmware.reads[0].privilegeEnabled);

  FakeSecurity notHeld;
  notHeld.Find(u"SeSystemEnvironmentPrivilege")->held = false;
  FakeFirmwareEnvironment refused(&notHeld);
  EXPECT_EQ(std::u16string(ProbeBootMode(refused, notHeld)), u"UEFI");
}

}  // namespace
}  // namespace romwright
