// Ending the simulated Windows. ExitWindowsEx with EWX_REBOOT, EWX_SHUTDOWN or EWX_POWEROFF, and
// "wpeutil.exe reboot" / "wpeutil.exe shutdown" from the system folder through ShellExecuteW,
// restart or shut down the machine: the BIOS applies a pending update (SimulatedBios::Restart or
// Shutdown), and the action is appended to PowerActionsFile() so that tests and scripts can read
// it after the program has ended. ExitWindowsEx needs SeShutdownPrivilege enabled in the token
// (ERROR_PRIVILEGE_NOT_HELD otherwise); the profile's faults make either call fail
// (simulator/machine/README.md).
#pragma once

#include <filesystem>

#include "platform/host/host_security.h"
#include "platform/shutdown.h"
#include "simulator/simulated_machine/simulated_machine.h"

namespace platform::host {

// <sandbox>/.firmware/power_actions.jsonl: one JSON object a line, oldest first, e.g.
// {"action":"reboot","call":"ExitWindowsEx","flags":6,"firmwareUpdated":true}.
std::filesystem::path PowerActionsFile(const std::filesystem::path& sandbox);

class HostShutdown final : public Shutdown {
 public:
  HostShutdown(simulator::SimulatedMachine& machine, const TokenPrivileges& token) : machine_(machine), token_(token) {}

  bool ExitWindows(uint32_t flags, uint32_t reason, Win32Error& error) override;
  intptr_t ShellExecute(const std::u16string& verb, const std::u16string& file, const std::u16string& parameters,
                        int show) override;

 private:
  enum class PowerAction { Reboot, Shutdown };
  void PowerCycle(PowerAction action, const std::string& call, uint32_t flags);
  bool IsWpeutil(const std::u16string& file) const;

  simulator::SimulatedMachine& machine_;
  const TokenPrivileges& token_;
};

}  // namespace platform::host
