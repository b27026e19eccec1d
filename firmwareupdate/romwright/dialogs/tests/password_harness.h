// The password check over a real channel: the simulated driver and the simulated BIOS of a
// profile's "passwords" member behind CMiscCommon, the fake dialogs and windowing, the core's
// fakes with the settings loaded, and the strings the dialogs load.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core_test_support.h"
#include "fake_update_dialogs.h"
#include "misccommon/misc_common.h"
#include "platform/host/host_cng.h"
#include "platform/host/host_devices.h"
#include "romwright/core/policy_settings.h"
#include "romwright/dialogs/bios_password.h"
#include "scoped_folder.h"
#include "simulator/bios/simulated_bios.h"
#include "simulator/driver/simulated_driver.h"

namespace romwright::dialogs_test {

inline constexpr platform::WindowHandle kOwner = 0x1234;
inline const std::u16string kTitle = u"BIOS Update";

class PasswordHarness {
 protected:
  PasswordHarness();

  // A machine whose BIOS has `passwords` (null: none) and answers `statuses`.
  void Boot(const nlohmann::json& passwords = nullptr, const nlohmann::json& statuses = nullptr);

  DialogContext Context();
  CBiosPassword& password() { return *password_; }
  std::vector<simulator::bios::PasswordCall> PasswordCalls() { return bios->passwordCalls(); }
  bool Logged(const std::u16string& line);
  // Makes the I/O call that carries `function` fail.
  void FailCallOf(uint16_t function);

  testing_support::CoreFakes core;
  std::unique_ptr<CPolicySettings> settings;
  FakeUpdateDialogs dialogs;
  FakeWindowing windowing;
  simulator::machine::testing::ScopedFolder sandbox;
  std::unique_ptr<simulator::driver::SimulatedDriver> driver;
  std::unique_ptr<simulator::bios::SimulatedBios> bios;
  std::unique_ptr<platform::host::HostDevices> devices;
  platform::host::HostCng cng;
  MiscCommon::HdrandState random;
  std::unique_ptr<MiscCommon::CMiscCommon> channel;

 private:
  std::unique_ptr<CBiosPassword> password_;
};

}  // namespace romwright::dialogs_test
