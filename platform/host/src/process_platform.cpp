#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/common/command_line_rules.h"
#include "platform/common/emulated_ini_profile.h"
#include "platform/common/rules_command_line_splitter.h"
#include "platform/host/host_cng.h"
#include "platform/host/host_decompressor.h"
#include "platform/host/host_devices.h"
#include "platform/host/host_dialogs.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_mutexes.h"
#include "platform/host/host_platform.h"
#include "platform/host/host_present_devices.h"
#include "platform/host/host_processes.h"
#include "platform/host/host_resources.h"
#include "platform/host/host_system.h"
#include "platform/host/host_user_interface.h"
#include "platform/host/host_wmi.h"
#include "platform/platform.h"

namespace platform {
namespace host {
namespace {

using simulator::machine::MachineProfile;

std::vector<std::string>& ProcessArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

// GetCommandLineW of the simulated process: the machine's program path, then the arguments.
std::u16string BuildCommandLine(const MachineProfile& profile) {
  std::vector<std::u16string> arguments{profile.folders.program};
  const std::vector<std::string>& given = ProcessArguments();
  for (size_t i = 1; i < given.size(); ++i) arguments.push_back(base::FromUtf8(given[i]));
  return common::JoinCommandLine(arguments);
}

simulator::machine::Sandbox MakeSandbox(const MachineProfile& profile) {
  simulator::machine::WindowsPath current;
  simulator::machine::ParseAbsoluteWindowsPath(profile.folders.current, current);
  return simulator::machine::Sandbox(profile.sandbox, current);
}

[[noreturn]] void FailWithProfileError(const std::string& error) {
  std::fprintf(stderr, "simulated machine: %s\n", error.c_str());
  std::exit(1);
}

// The simulated driver comes first: the devices handed out borrow it until the process ends.
std::unique_ptr<HostProcesses> MakeProcesses(const MachineProfile& profile) {
  std::unique_ptr<HostProcesses> processes;
  std::string error;
  if (!MakeHostProcesses(profile, processes, error)) FailWithProfileError(error);
  return processes;
}

// The BIOS answers the driver's misc functions; an earlier run's update left its firmware in the
// sandbox.
std::unique_ptr<simulator::bios::SimulatedBios> MakeBios(const MachineProfile& profile,
                                                         simulator::driver::SimulatedDriver& driver) {
  std::unique_ptr<simulator::bios::SimulatedBios> bios;
  std::string error;
  if (!simulator::bios::SimulatedBios::FromProfile(profile.document, profile.sandbox, bios, error)) {
    FailWithProfileError(error);
  }
  bios->Attach(driver);
  return bios;
}

// Builds one of the profile's fact sources (`T::FromProfile`); a bad member ends the process.
template <typename T>
std::unique_ptr<T> MakeFromProfile(const MachineProfile& profile) {
  std::unique_ptr<T> made;
  std::string error;
  if (!T::FromProfile(profile.document, made, error)) FailWithProfileError(error);
  return made;
}

struct HostPlatform {
  explicit HostPlatform(const MachineProfile& profile)
      : driver(MakeFromProfile<simulator::driver::SimulatedDriver>(profile)),
        bios(MakeBios(profile, *driver)),
        devices(*driver),
        files(MakeSandbox(profile), std::make_shared<simulator::machine::FileFaults>(profile.fileFaults)),
        system(profile, BuildCommandLine(profile)),
        ini(files, profile.folders.windows),
        commandLine(profile.folders.program),
        resources(files, profile.windows.uiLanguage),
        ui(profile.messageBoxes, isatty(STDIN_FILENO) != 0),
        mutexes(profile.sandbox),
        processes(MakeProcesses(profile)),
        wmi(MakeFromProfile<HostWmi>(profile)),
        presentDevices(MakeFromProfile<HostPresentDevices>(profile)),
        dialogs(MakeFromProfile<HostDialogs>(profile)) {
    platform.files = &files;
    platform.system = &system;
    platform.ini = &ini;
    platform.commandLine = &commandLine;
    platform.resources = &resources;
    platform.decompressor = &decompressor;
    platform.ui = &ui;
    platform.cng = &cng;
    platform.devices = &devices;
    platform.mutexes = &mutexes;
    platform.processes = processes.get();
    platform.wmi = wmi.get();
    platform.presentDevices = presentDevices.get();
    platform.dialogs = dialogs.get();
  }

  std::unique_ptr<simulator::driver::SimulatedDriver> driver;
  std::unique_ptr<simulator::bios::SimulatedBios> bios;
  HostDevices devices;
  HostFileSystem files;
  HostSystem system;
  common::EmulatedIniProfile ini;
  common::RulesCommandLineSplitter commandLine;
  HostResources resources;
  HostDecompressor decompressor;
  HostUserInterface ui;
  HostCng cng;
  HostMutexes mutexes;
  std::unique_ptr<HostProcesses> processes;
  std::unique_ptr<HostWmi> wmi;
  std::unique_ptr<HostPresentDevices> presentDevices;
  std::unique_ptr<HostDialogs> dialogs;
  Platform platform;
};

HostPlatform& ProcessHostPlatform() {
  static HostPlatform instance(ProcessMachineProfile());
  return instance;
}

}  // namespace

simulator::driver::SimulatedDriver& ProcessSimulatedDriver() { return *ProcessHostPlatform().driver; }

simulator::bios::SimulatedBios& ProcessSimulatedBios() { return *ProcessHostPlatform().bios; }

void SetArguments(int argc, const char* const* argv) {
  std::vector<std::string>& arguments = ProcessArguments();
  arguments.clear();
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
}

const MachineProfile& ProcessMachineProfile() {
  static const MachineProfile profile = [] {
    MachineProfile loaded;
    std::string error;
    if (!simulator::machine::LoadMachineProfileFromEnvironment(loaded, error) ||
        !simulator::machine::PrepareSandbox(loaded, error)) {
      FailWithProfileError(error);
    }
    return loaded;
  }();
  return profile;
}

}  // namespace host

void SetProcessArguments(int argc, const char* const* argv) { host::SetArguments(argc, argv); }

Platform& ProcessPlatform() { return host::ProcessHostPlatform().platform; }

}  // namespace platform
