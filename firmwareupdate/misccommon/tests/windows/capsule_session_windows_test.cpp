// The kind-2 session set-up with Windows' own CNG. Wine 8 has no ECDH P-521: there the set-up must
// end cleanly at key generation, before any phase request reaches the driver. Where the curve
// exists the key pair is made and the set-up goes on to the Ini1 exchange.
#include <gtest/gtest.h>

#include "fake_system.h"
#include "misccommon/driver_protocol.h"
#include "misccommon/misc_common.h"
#include "platform/platform.h"
#include "scripted_device.h"

namespace {

TEST(CapsuleSessionWindowsTest, KeyGenerationWithoutP521EndsTheSetUpCleanly) {
  misccommon_fakes::ScriptedDevices devices;
  misccommon_fakes::InterfaceScript script;
  script.driverVersion = u"1.0.8.0";
  devices.interfaces[MiscCommon::kCapsuleDriverInterface] = script;
  // The probe succeeds (enciphered traffic); Ini1 is never answered.
  devices.driver->handlers[MiscCommon::kIoctlSessionSetup] = misccommon_fakes::Reply({});

  platform::Cng& cng = *platform::ProcessPlatform().cng;
  std::vector<uint8_t> publicBlob, privateBlob;
  const bool curveAvailable = cng.GenerateEcdhP521KeyPair(publicBlob, privateBlob) >= 0;

  fakes::FakeSystem system;
  MiscCommon::HdrandState random;
  MiscCommon::CMiscCommon channel(devices, cng, system, random);
  const uint32_t result = channel.Open();

  // Probe, then Ini1 only when a key pair could be made.
  EXPECT_EQ(devices.driver->CountOf(MiscCommon::kIoctlSessionSetup), curveAvailable ? 2u : 1u);
  if (curveAvailable) {
    EXPECT_EQ(result, MiscCommon::MISC_ERROR_DEVICE_IO);
  } else {
    EXPECT_EQ(result, MiscCommon::MISC_ERROR_INVALID_PARAMETER);
  }
  // No session: nothing to close at destruction.
  EXPECT_EQ(devices.driver->CountOf(MiscCommon::kIoctlSessionClose), 0u);
}

}  // namespace
