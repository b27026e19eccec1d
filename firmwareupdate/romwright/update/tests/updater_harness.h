// A CSecureUpdater over a real channel: the simulated driver of either kind through the host
// backends, the fake BIOS's misc handlers behind it, and a log opened at level 2.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "fake_update_bios.h"
#include "misccommon/misc_common.h"
#include "platform/host/host_cng.h"
#include "platform/host/host_devices.h"
#include "romwright/update/secure_updater.h"
#include "simulator/driver/simulated_driver.h"
#include "test_images.h"

namespace romwright::update_test {

class UpdaterHarness {
 protected:
  // Driver kind 1 (session driver) or 2 (capsule driver).
  void Boot(int kind = 1);

  CSecureUpdater& updater() { return *updater_; }
  std::vector<std::u16string> LoggedLines() { return core.LoggedTexts(); }
  // Whether `expected` appears among the logged lines in this order (others may lie between).
  ::testing::AssertionResult LoggedInOrder(const std::vector<std::u16string>& expected);
  bool Logged(const std::u16string& line);
  bool LoggedStartingWith(std::u16string_view prefix);
  // Makes the I/O call that carries `function` fail, so that the wrapper reports a driver error.
  void FailCallOf(uint16_t function);

  testing_support::CoreFakes core;
  FakeUpdateBios bios;
  std::unique_ptr<simulator::driver::SimulatedDriver> driver;
  std::unique_ptr<platform::host::HostDevices> devices;
  platform::host::HostCng cng;
  MiscCommon::HdrandState random;
  std::unique_ptr<MiscCommon::CMiscCommon> channel;
  std::unique_ptr<CSecureUpdater> updater_;
};

class UpdaterTest : public ::testing::Test, protected UpdaterHarness {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Boot()); }
};

}  // namespace romwright::update_test
