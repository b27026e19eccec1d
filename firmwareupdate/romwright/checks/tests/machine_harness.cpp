/*
 * Boots a simulated machine from a JSON profile inside the harness sandbox and opens the driver
 * channel the BIOS checks talk through.
 */
#include "machine_harness.h"

#include <string>

#include "base/text.h"

namespace romwright {

// Each step ASSERTs, so a failure returns early and leaves later members null. The channel is
// built over host devices on the machine's driver, with the policy harness's system fake.
void MachineHarness::Boot(const nlohmann::json& profile) {
  simulator::machine::MachineProfile parsed;
  std::string error;
  ASSERT_TRUE(simulator::machine::ParseMachineProfile(profile.dump(), {}, parsed, error)) << error;
  parsed.sandbox = sandbox.path();
  ASSERT_TRUE(simulator::SimulatedMachine::Build(std::move(parsed), machine, error)) << error;
  devices = std::make_unique<platform::host::HostDevices>(machine->driver());
  channel = std::make_unique<MiscCommon::CMiscCommon>(*devices, cng, policy.fakes.system, random);
  ASSERT_EQ(channel->Open(), MiscCommon::MISC_SUCCESS) << base::ToUtf8(channel->LastMessage());
}

}  // namespace romwright
