// The simulated machine as one object: a machine profile merged over the default machine, its
// sandbox of drives, the simulated firmware-service driver with the simulated BIOS attached (the
// BIOS keeps the firmware an accepted update wrote in the sandbox), and the host programs that
// stand in for the system's programs. The host backend, the
// relay server, the benchmarks and the tests all build it this way, so that one profile file
// describes one machine wherever it runs.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "simulator/bios/simulated_bios.h"
#include "simulator/driver/simulated_driver.h"
#include "simulator/machine/machine_profile.h"
#include "simulator/machine/sandbox.h"
#include "simulator/simulated_machine/dialog_script_section.h"
#include "simulator/simulated_machine/payloads_section.h"
#include "simulator/simulated_machine/present_devices_section.h"
#include "simulator/simulated_machine/wmi_section.h"
#include "simulator/standins/program_table.h"

namespace simulator {

class SimulatedMachine {
 public:
  SimulatedMachine(const SimulatedMachine&) = delete;
  SimulatedMachine& operator=(const SimulatedMachine&) = delete;

  // The machine of a parsed profile (ParseMachineProfile or LoadMachineProfile). Errors name the
  // member at fault ("/driver/kind: ...") or the firmware state file.
  static bool Build(machine::MachineProfile profile, std::unique_ptr<SimulatedMachine>& made, std::string& error);

  // LoadMachineProfile, then Build. Does not touch the sandbox (see machine::PrepareSandbox).
  // Profile text merged over the default machine (a relative sandbox taken from `profileFolder`),
  // its sandbox prepared, the machine built: what tests, benchmarks and fuzz targets run a machine
  // of their own on. Errors name the member at fault.
  static bool FromProfileText(std::string_view text, const std::filesystem::path& profileFolder,
                              std::unique_ptr<SimulatedMachine>& made, std::string& error);
  static bool Load(const char* profileFile, const char* sandboxOverride, std::unique_ptr<SimulatedMachine>& made,
                   std::string& error);

  const machine::MachineProfile& profile() const { return profile_; }
  // The drives, with the profile's current folder.
  machine::Sandbox sandbox() const;
  driver::SimulatedDriver& driver() { return *driver_; }
  bios::SimulatedBios& bios() { return *bios_; }
  // The stand-ins with the profile's "programs" laid over them.
  const standins::ProgramTable& programs() const { return programs_; }
  // The machine facts and the dialog script that the host's ports adapt.
  const WmiSection& wmi() const { return wmi_; }
  const PresentDevicesSection& presentDevices() const { return presentDevices_; }
  const DialogScriptSection& dialogScript() const { return dialogScript_; }
  const PayloadsSection& payloads() const { return payloads_; }

 private:
  SimulatedMachine() = default;

  machine::MachineProfile profile_;
  standins::ProgramTable programs_;
  WmiSection wmi_;
  PresentDevicesSection presentDevices_;
  DialogScriptSection dialogScript_;
  PayloadsSection payloads_;
  std::unique_ptr<driver::SimulatedDriver> driver_;
  std::unique_ptr<bios::SimulatedBios> bios_;  // registered on driver_, so it goes first
};

}  // namespace simulator
