// The default machine with the driver kind given (DriverVersion 1.0.800.0) and the host ports a
// driver channel needs. Its sandbox is a scratch folder, removed with it, so that the firmware
// state of an earlier run does not leak in.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "fake_system.h"
#include "misccommon/misc_common.h"
#include "platform/host/host_cng.h"
#include "platform/host/host_devices.h"
#include "simulator/simulated_machine/simulated_machine.h"

namespace bench {

struct BenchMachine {
  // `name` names the scratch folder under the temporary folder.
  BenchMachine(int kind, const std::string& name);
  ~BenchMachine();
  BenchMachine(const BenchMachine&) = delete;
  BenchMachine& operator=(const BenchMachine&) = delete;

  // A driver channel on the machine; null (with `failure` set) when it did not open.
  std::unique_ptr<MiscCommon::CMiscCommon> OpenChannel();

  std::filesystem::path sandbox;
  std::string failure;  // empty when the machine stands
  std::unique_ptr<simulator::SimulatedMachine> machine;
  std::unique_ptr<platform::host::HostDevices> devices;
  platform::host::HostCng cng;
  fakes::FakeSystem system;
  MiscCommon::HdrandState random;
};

}  // namespace bench
