/*
 * Builds a SimulatedMachine from a parsed machine profile. Each profile section is read by its own
 * reader into a member of a new machine, in a fixed order. The first reader that fails leaves its
 * message in `error` and stops the build. Load starts from a profile file and puts the file name
 * in front of any error, while FromProfileText starts from text and prepares the sandbox before
 * building. Only a fully built machine reaches `made`, and the profile is moved into it last, so
 * sandbox() can later make a Sandbox from the stored sandbox folder and current folder.
 */
#include "simulator/simulated_machine/simulated_machine.h"

#include <exception>
#include <filesystem>
#include <utility>

#include "simulator/machine/sandbox.h"
#include "simulator/machine/windows_path.h"

namespace simulator {

bool SimulatedMachine::Build(machine::MachineProfile profile, std::unique_ptr<SimulatedMachine>& made,
                             std::string& error) {
  // The machine is built privately and handed over only at the end. On any failure, `made` keeps
  // whatever it held before and the partly built machine is freed.
  std::unique_ptr<SimulatedMachine> machine(new SimulatedMachine());
  try {
    // A profile with no file gives an empty folder, and ReadProgramTable then leaves relative
    // program paths as written.
    const std::filesystem::path profileFolder = profile.file.empty() ? std::filesystem::path() : profile.file.parent_path();
    // The || chain stops at the first reader that returns false, so `error` holds that section's
    // message and later sections are not read.
    if (!standins::ReadProgramTable(profile.document, profileFolder, machine->programs_, error) ||
        !driver::SimulatedDriver::FromProfile(profile.document, machine->driver_, error) ||
        !bios::SimulatedBios::FromProfile(profile.document, profile.sandbox, machine->bios_, error) ||
        !ReadWmiSection(profile.document, machine->wmi_, error) ||
        !ReadPresentDevicesSection(profile.document, machine->presentDevices_, error) ||
        !ReadDialogScriptSection(profile.document, machine->dialogScript_, error) ||
        !ReadPayloadsSection(profile.document, profileFolder, machine->payloads_, error)) {
      return false;
    }
  } catch (const std::exception& e) {  // the JSON library's, on a member no reader expected
    // A thrown exception is turned into the same result as a reader failure: false, with a
    // message.
    error = std::string("cannot be read: ") + e.what();
    return false;
  }
  // Attaching needs both the BIOS and the driver to have been read, so it comes after the whole
  // chain has succeeded.
  machine->bios_->Attach(*machine->driver_);
  // The readers above only borrow profile.document, so moving the profile here is the last use of
  // the argument.
  machine->profile_ = std::move(profile);
  made = std::move(machine);
  return true;
}

bool SimulatedMachine::Load(const char* profileFile, const char* sandboxOverride,
                            std::unique_ptr<SimulatedMachine>& made, std::string& error) {
  machine::MachineProfile profile;
  if (!machine::LoadMachineProfile(profileFile, sandboxOverride, profile, error)) return false;
  const std::string file = profile.file.string();
  if (!Build(std::move(profile), made, error)) {
    if (!file.empty()) error = "machine profile " + file + ": " + error;
    return false;
  }
  return true;
}

bool SimulatedMachine::FromProfileText(std::string_view text, const std::filesystem::path& profileFolder,
                                       std::unique_ptr<SimulatedMachine>& made, std::string& error) {
  machine::MachineProfile profile;
  return machine::ParseMachineProfile(text, profileFolder, profile, error) &&
         machine::PrepareSandbox(profile, error) && Build(std::move(profile), made, error);
}

// A new Sandbox is made on each call from the stored profile's sandbox folder and its current
// Windows folder.
machine::Sandbox SimulatedMachine::sandbox() const {
  machine::WindowsPath current;
  machine::ParseAbsoluteWindowsPath(profile_.folders.current, current);
  return machine::Sandbox(profile_.sandbox, current);
}

}  // namespace simulator
