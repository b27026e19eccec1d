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
#include "platform/host/host_com_runtime.h"
#include "platform/host/host_decompressor.h"
#include "platform/host/host_devices.h"
#include "platform/host/host_dialogs.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_firmware_environment.h"
#include "platform/host/host_mutexes.h"
#include "platform/host/host_os_version.h"
#include "platform/host/host_platform.h"
#include "platform/host/host_present_devices.h"
#include "platform/host/host_processes.h"
#include "platform/host/host_resources.h"
#include "platform/host/host_security.h"
#include "platform/host/host_shutdown.h"
#include "platform/host/host_system.h"
#include "platform/host/host_update_dialogs.h"
#include "platform/host/host_user_interface.h"
#include "platform/host/host_windowing.h"
#include "platform/host/host_wmi.h"
#include "platform/platform.h"

namespace platform {
namespace host {
namespace {

using simulator::SimulatedMachine;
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

[[noreturn]] void FailWithProfileError(const std::string& error) {
  std::fprintf(stderr, "simulated machine: %s\n", error.c_str());
  std::exit(1);
}

struct HostPlatform {
  explicit HostPlatform(SimulatedMachine& machine) : HostPlatform(machine, machine.profile()) {}
  HostPlatform(SimulatedMachine& machine, const MachineProfile& profile)
      : devices(machine.driver()),
        files(machine.sandbox(), std::make_shared<simulator::machine::FileFaults>(profile.fileFaults)),
        system(profile, BuildCommandLine(profile)),
        ini(files, profile.folders.windows),
        commandLine(profile.folders.program),
        resources(files, profile.windows.uiLanguage),
        ui(profile.messageBoxes, isatty(STDIN_FILENO) != 0),
        mutexes(profile.sandbox),
        processes(machine.sandbox(), machine.programs()),
        wmi(machine.wmi()),
        presentDevices(machine.presentDevices()),
        dialogs(machine.dialogScript()),
        osVersion(profile.windows, profile.folders.system),
        com(wmi),
        windowing(profile.windowsFaults, profile.windows.keyboardLayout),
        token(profile.windows.privileges),
        security(profile.windows.administrator, token),
        firmwareEnvironment(profile.windows, token),
        shutdown(machine, token),
        updateDialogs(machine.dialogScript(), ui, HostDialogs::InteractiveStdin()) {
    for (const auto& [id, record] : machine.payloads().records) resources.ReplaceOwnRcData(id, record);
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
    platform.processes = &processes;
    platform.wmi = &wmi;
    platform.presentDevices = &presentDevices;
    platform.dialogs = &dialogs;
    platform.osVersion = &osVersion;
    platform.com = &com;
    platform.windowing = &windowing;
    platform.security = &security;
    platform.firmwareEnvironment = &firmwareEnvironment;
    platform.shutdown = &shutdown;
    platform.updateDialogs = &updateDialogs;
  }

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
  HostProcesses processes;
  HostWmi wmi;
  HostPresentDevices presentDevices;
  HostDialogs dialogs;
  HostOsVersion osVersion;
  HostComRuntime com;
  HostWindowing windowing;
  TokenPrivileges token;  // before the ports that share it
  HostSecurity security;
  HostFirmwareEnvironment firmwareEnvironment;
  HostShutdown shutdown;
  HostUpdateDialogs updateDialogs;
  Platform platform;
};

HostPlatform& ProcessHostPlatform() {
  static HostPlatform instance(ProcessMachine());
  return instance;
}

}  // namespace

void SetArguments(int argc, const char* const* argv) {
  std::vector<std::string>& arguments = ProcessArguments();
  arguments.clear();
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
}

bool LoadHostMachine(const char* profileFile, const char* sandboxOverride, std::unique_ptr<SimulatedMachine>& machine,
                     std::string& error) {
  return SimulatedMachine::Load(profileFile, sandboxOverride, machine, error) &&
         simulator::machine::PrepareSandbox(machine->profile(), error);
}

SimulatedMachine& ProcessMachine() {
  // Made before the platform that borrows it, so it is destroyed after it.
  static const std::unique_ptr<SimulatedMachine> machine = [] {
    std::unique_ptr<SimulatedMachine> loaded;
    std::string error;
    if (!LoadHostMachine(std::getenv("ROMWRIGHT_MACHINE"), std::getenv("ROMWRIGHT_SANDBOX"), loaded, error)) {
      FailWithProfileError(error);
    }
    return loaded;
  }();
  return *machine;
}

}  // namespace host

void SetProcessArguments(int argc, const char* const* argv) { host::SetArguments(argc, argv); }

Platform& ProcessPlatform() { return host::ProcessHostPlatform().platform; }

}  // namespace platform
