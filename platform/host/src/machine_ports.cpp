#include "platform/host/machine_ports.h"

#include <memory>
#include <utility>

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

namespace platform::host {

using simulator::SimulatedMachine;
using simulator::machine::MachineProfile;

struct MachinePorts::Adapters {
  Adapters(SimulatedMachine& machine, const MachineProfile& profile, std::u16string processCommandLine, bool interactive)
      : devices(machine.driver()),
        files(machine.sandbox(), std::make_shared<simulator::machine::FileFaults>(profile.fileFaults)),
        system(profile, std::move(processCommandLine)),
        ini(files, profile.folders.windows),
        commandLine(profile.folders.program),
        resources(files, profile.windows.uiLanguage),
        ui(profile.messageBoxes, interactive),
        mutexes(profile.sandbox),
        processes(machine.sandbox(), machine.programs()),
        wmi(machine.wmi()),
        presentDevices(machine.presentDevices()),
        dialogs(machine.dialogScript(), interactive ? HostDialogs::InteractiveStdin() : nullptr),
        osVersion(profile.windows, profile.folders.system),
        com(wmi),
        windowing(profile.windowsFaults, profile.windows.keyboardLayout),
        token(profile.windows.privileges),
        security(profile.windows.administrator, token),
        firmwareEnvironment(profile.windows, token),
        shutdown(machine, token),
        updateDialogs(machine.dialogScript(), ui, interactive ? HostDialogs::InteractiveStdin() : nullptr) {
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

MachinePorts::MachinePorts(SimulatedMachine& machine, std::u16string processCommandLine, bool interactive)
    : adapters_(std::make_unique<Adapters>(machine, machine.profile(), std::move(processCommandLine), interactive)) {}

MachinePorts::~MachinePorts() = default;

Platform& MachinePorts::platform() { return adapters_->platform; }

}  // namespace platform::host
