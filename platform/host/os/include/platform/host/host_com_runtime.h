// COM of the simulated machine for the update program: the same process-wide COM as the WMI
// port's, so that WMI queries after InitializeMultithreaded find an apartment. The results are the
// profile's "wmi" members comApartmentResult and comSecurityResult
// (platform/host/machine_facts/README.md).
#pragma once

#include "platform/com_runtime.h"
#include "platform/host/host_wmi.h"

namespace platform::host {

class HostComRuntime final : public ComRuntime {
 public:
  explicit HostComRuntime(HostWmi& wmi) : wmi_(wmi) {}

  HResult InitializeMultithreaded() override { return wmi_.InitializeComApartment(); }
  HResult InitializeSecurity() override { return wmi_.InitializeComSecurity(); }
  void Uninitialize() override { wmi_.UninitializeCom(); }

 private:
  HostWmi& wmi_;
};

}  // namespace platform::host
