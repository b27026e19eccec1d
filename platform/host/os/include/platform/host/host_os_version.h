// The simulated Windows' version facts: the profile's "windows" section (simulator/machine/README.md).
#pragma once

#include <string>
#include <utility>

#include "platform/os_version.h"
#include "simulator/machine/machine_profile.h"

namespace platform::host {

class HostOsVersion final : public OsVersion {
 public:
  HostOsVersion(simulator::machine::WindowsFacts facts, std::u16string systemFolder)
      : facts_(std::move(facts)), systemFolder_(std::move(systemFolder)) {}

  bool NativeProcessorArchitecture(uint16_t& architecture) override;
  bool VersionEx(bool extended, OsVersionRecord& record) override;
  Win32Error SystemFolder(std::u16string& path) override;

 private:
  simulator::machine::WindowsFacts facts_;
  std::u16string systemFolder_;
};

}  // namespace platform::host
