// Facts of the simulated machine: its folders, environment, program path and clock come from the
// machine profile; the command line is the host program's own arguments.
#pragma once

#include <optional>
#include <string>

#include "platform/host/environment.h"
#include "platform/system.h"
#include "simulator/machine/machine_profile.h"

namespace platform::host {

class HostSystem : public System {
 public:
  // `commandLine` is GetCommandLineW's text for this process.
  HostSystem(const simulator::machine::MachineProfile& profile, std::u16string commandLine);

  Win32Error TempFolder(std::u16string& path) override;
  Win32Error CommonAppDataFolder(std::u16string& path) override;
  Win32Error CurrentFolder(std::u16string& path) override;
  Win32Error ExpandEnvironment(const std::u16string& text, std::u16string& expanded) override;
  Win32Error ProgramPath(std::u16string& path) override;
  std::u16string CommandLine() override;
  LocalTime Now() override;
  LocalTime NowUtc(uint16_t& dayOfWeek) override;
  Win32Error PerformanceCounter(uint64_t& counter) override;
  void Sleep(uint32_t milliseconds) override;
  std::u16string MessageText(Win32Error code) override;
  // Per thread, shared by every instance, as on Windows.
  Win32Error LastError() override;
  void SetLastError(Win32Error code) override;

 private:
  simulator::machine::Folders folders_;
  Environment environment_;
  std::optional<LocalTime> fixedTime_;
  std::u16string commandLine_;
};

}  // namespace platform::host
