#include "platform/host/host_shutdown.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/text.h"

namespace platform::host {
namespace {

// ShellExecuteW's results: SE_ERR_FNF, SE_ERR_NOASSOC, and a value above 32 for a started program.
constexpr intptr_t kSeErrFileNotFound = 2;
constexpr intptr_t kSeErrNoAssociation = 31;
constexpr intptr_t kStarted = 42;

}  // namespace

std::filesystem::path PowerActionsFile(const std::filesystem::path& sandbox) {
  return sandbox / ".firmware" / "power_actions.jsonl";
}

void HostShutdown::PowerCycle(PowerAction action, const std::string& call, uint32_t flags) {
  simulator::bios::SimulatedBios& bios = machine_.bios();
  const simulator::bios::SimulatedBios::PowerCycleResult result =
      action == PowerAction::Reboot ? bios.Restart() : bios.Shutdown();
  nlohmann::json line = {{"action", action == PowerAction::Reboot ? "reboot" : "shutdown"},
                         {"call", call},
                         {"firmwareUpdated", result.updated}};
  if (call == "ExitWindowsEx") line["flags"] = flags;
  if (!result.error.empty()) line["stateError"] = result.error;
  const std::filesystem::path file = PowerActionsFile(machine_.profile().sandbox);
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  std::ofstream(file, std::ios::app) << line.dump() << '\n';
}

bool HostShutdown::ExitWindows(uint32_t flags, uint32_t, Win32Error& error) {
  error = kErrorSuccess;
  const uint32_t fault = machine_.profile().windowsFaults.exitWindows;
  if (fault != 0) {
    error = fault;
    return false;
  }
  const bool reboot = (flags & kEwxReboot) != 0;
  const bool shutdown = (flags & (kEwxShutdown | kEwxPowerOff)) != 0;
  if (!reboot && !shutdown) return true;  // a log-off ends no Windows
  if (!token_.IsEnabled(u"SeShutdownPrivilege")) {
    error = kErrorPrivilegeNotHeld;
    return false;
  }
  PowerCycle(reboot ? PowerAction::Reboot : PowerAction::Shutdown, "ExitWindowsEx", flags);
  return true;
}

bool HostShutdown::IsWpeutil(const std::u16string& file) const {
  const simulator::machine::Sandbox sandbox = machine_.sandbox();
  simulator::machine::SandboxEntry wanted;
  simulator::machine::SandboxEntry wpeutil;
  return sandbox.Locate(file, wanted) == kErrorSuccess &&
         sandbox.Locate(machine_.profile().folders.system + u"\\wpeutil.exe", wpeutil) == kErrorSuccess &&
         wanted.hostPath == wpeutil.hostPath;
}

intptr_t HostShutdown::ShellExecute(const std::u16string& verb, const std::u16string& file,
                                    const std::u16string& parameters, int) {
  const uint32_t fault = machine_.profile().windowsFaults.shellExecute;
  if (fault != 0) return fault;
  simulator::machine::SandboxEntry entry;
  if (machine_.sandbox().Locate(file, entry) != kErrorSuccess || !entry.exists || entry.isFolder) {
    return kSeErrFileNotFound;
  }
  // The only program the host starts through the shell is Windows PE's wpeutil.
  if (!(verb.empty() || base::EqualsIgnoreCase(verb, u"open")) || !IsWpeutil(file)) return kSeErrNoAssociation;
  if (base::EqualsIgnoreCase(parameters, u"reboot")) {
    PowerCycle(PowerAction::Reboot, "wpeutil.exe reboot", 0);
  } else if (base::EqualsIgnoreCase(parameters, u"shutdown")) {
    PowerCycle(PowerAction::Shutdown, "wpeutil.exe shutdown", 0);
  }
  return kStarted;  // other arguments: wpeutil prints its usage and ends
}

}  // namespace platform::host
