// The checks that ask the BIOS, against the simulated machine: the default machine with a
// profile's members laid over it, a driver channel opened on it through the host backends, and
// the settings file and log of a policy harness.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "misccommon/misc_common.h"
#include "platform/host/host_cng.h"
#include "platform/host/host_devices.h"
#include "policy_harness.h"
#include "scoped_folder.h"
#include "simulator/simulated_machine/simulated_machine.h"

namespace romwright {

struct MachineHarness {
  // `settingsLines` as PolicyHarness takes them.
  explicit MachineHarness(std::string_view settingsLines = "") : policy(settingsLines) {}

  // Builds the machine of `profile` (laid over the default machine) and opens the channel; call
  // it with ASSERT_NO_FATAL_FAILURE.
  void Boot(const nlohmann::json& profile = nlohmann::json::object());

  std::vector<std::u16string> Lines() { return policy.Lines(); }
  CPolicySettings& settings() { return policy.settings; }
  CLog& log() { return policy.fakes.log; }

  PolicyHarness policy;
  simulator::machine::testing::ScopedFolder sandbox;
  std::unique_ptr<simulator::SimulatedMachine> machine;
  std::unique_ptr<platform::host::HostDevices> devices;
  platform::host::HostCng cng;
  MiscCommon::HdrandState random;
  std::unique_ptr<MiscCommon::CMiscCommon> channel;
};

}  // namespace romwright
