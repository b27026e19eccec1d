// The boot-mode probe and the end of Windows over the host's simulated Windows: the privilege
// rules of the token, the firmware-variable answers of each boot mode, and the update that the
// BIOS applies when Windows ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core_test_support.h"
#include "pending_update.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_firmware_environment.h"
#include "platform/host/host_os_version.h"
#include "platform/host/host_platform.h"
#include "platform/host/host_security.h"
#include "platform/host/host_shutdown.h"
#include "romwright/core/boot_mode.h"
#include "romwright/core/shutdown_windows.h"
#include "scoped_folder.h"

namespace romwright {
namespace {

using nlohmann::json;

// The host's ports of one simulated machine, wired as the host backend wires them.
struct HostMachine {
  // The profile is written as machine.json and loaded with a drives folder beside it. On failure,
  // machine stays null, which each test checks before use.
  explicit HostMachine(const json& profile) {
    const std::filesystem::path file = folder.path() / "machine.json";
    std::ofstream(file) << profile.dump();
    std::string error;
    EXPECT_TRUE(platform::host::LoadHostMachine(file.c_str(), (folder.path() / "drives").c_str(), machine, error))
        << error;
    // The remaining ports are built from the facts of the loaded profile.
    const simulator::machine::MachineProfile& facts = machine->profile();
    files = std::make_unique<platform::host::HostFileSystem>(
        machine->sandbox(), std::make_shared<simulator::machine::FileFaults>(facts.fileFaults));
    osVersion = std::make_unique<platform::host::HostOsVersion>(facts.windows, facts.folders.system);
    // token is built before security, firmware and shutdown, which each take it by reference;
    // being declared before them, it is also destroyed after them.
    token = std::make_unique<platform::host::TokenPrivileges>(facts.windows.privileges);
    security = std::make_unique<platform::host::HostSecurity>(facts.windows.administrator, *token);
    firmware = std::make_unique<platform::host::HostFirmwareEnvironment>(facts.windows, *token);
    shutdown = std::make_unique<platform::host::HostShutdown>(*machine, *token);
  }

  // Bundles references, so the ports are valid only while this HostMachine lives.
  ShutdownPorts Ports() { return ShutdownPorts{*shutdown, *security, *osVersion, *files}; }

  std::vector<json> PowerActions() const {
    std::vector<json> actions;
    // One JSON object per line; a missing file gives an empty list, because the stream fails to
    // read.
    std::ifstream file(platform::host::PowerActionsFile(machine->profile().sandbox));
    for (std::string line; std::getline(file, line);) actions.push_back(json::parse(line));
    return actions;
  }

  // Declared first, so it is removed last, after every member that uses files inside it.
  simulator::machine::testing::ScopedFolder folder;
  std::unique_ptr<simulator::SimulatedMachine> machine;
  std::unique_ptr<platform::host::HostFileSystem> files;
  std::unique_ptr<platform::host::HostOsVersion> osVersion;
  std::unique_ptr<platform::host::TokenPrivileges> token;
  std::unique_ptr<platform::host::HostSecurity> security;
  std::unique_ptr<platform::host::HostFirmwareEnvironment> firmware;
  std::unique_ptr<platform::host::HostShutdown> shutdown;
};

TEST(RunPortsOnTheHost, BootModeOfTheProfile) {
  struct Case {
    const char* profile;
    const char16_t* mode;
  };
  // A profile with no windows entry reads as UEFI, and each other case shows a setting that
  // changes the probe's answer.
  const Case cases[] = {
      {R"({})", u"UEFI"},
      {R"({"windows": {"bootMode": "Legacy"}})", u"Legacy"},
      {R"({"windows": {"bootMode": "Legacy", "firmwareFunctions": ["GetFirmwareEnvironmentVariableW"]}})", u"Legacy"},
      {R"({"windows": {"firmwareFunctions": ["GetFirmwareEnvironmentVariableExW"]}})", u"Legacy"},
      // Without the privilege Windows refuses the read before it asks the firmware.
      {R"({"windows": {"bootMode": "Legacy", "privileges": {"SeSystemEnvironmentPrivilege": null}}})", u"UEFI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    HostMachine host(json::parse(c.profile));
    ASSERT_NE(host.machine, nullptr);
    EXPECT_EQ(std::u16string(ProbeBootMode(*host.firmware, *host.security)), c.mode);
    // Whatever the probe answered, it must leave the privilege disabled and no token handle open.
    EXPECT_FALSE(host.token->IsEnabled(u"SeSystemEnvironmentPrivilege"));
    EXPECT_EQ(host.security->openTokens(), 0);
  }
}

TEST(RunPortsOnTheHost, RebootAppliesThePendingUpdate) {
  // Both paths must end with the update applied, and only the recorded call differs.
  for (const bool windowsPE : {false, true}) {
    SCOPED_TRACE(windowsPE ? "Windows PE" : "full Windows");
    HostMachine host(json{{"windows", {{"windowsPE", windowsPE}}}});
    ASSERT_NE(host.machine, nullptr);
    // Stages the successor update that the simulated BIOS applies when Windows ends.
    ASSERT_NO_FATAL_FAILURE(platform::host::testing::RequestSuccessorUpdate(*host.machine));
    testing_support::CoreFakes core;
    // With true the recorded action is a reboot, as the checks below show.
    ASSERT_TRUE(ShutdownWindows(host.Ports(), core.log, true));
    EXPECT_EQ(host.machine->bios().config().identity.version, platform::host::testing::kSuccessorVersion);
    const std::vector<json> actions = host.PowerActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["action"], "reboot");
    EXPECT_EQ(actions[0]["call"], windowsPE ? "wpeutil.exe reboot" : "ExitWindowsEx");
    // The shutdown privilege is not left enabled after the call.
    EXPECT_FALSE(host.token->IsEnabled(u"SeShutdownPrivilege"));
    EXPECT_TRUE(core.LoggedTexts().empty());
  }
}

TEST(RunPortsOnTheHost, WithoutTheShutdownPrivilegeTheUpdateWaits) {
  // A null privilege entry removes SeShutdownPrivilege from the token.
  HostMachine host(json::parse(R"({"windows": {"privileges": {"SeShutdownPrivilege": null}}})"));
  ASSERT_NE(host.machine, nullptr);
  ASSERT_NO_FATAL_FAILURE(platform::host::testing::RequestSuccessorUpdate(*host.machine));
  testing_support::CoreFakes core;
  // ShutdownWindows fails and logs a single line, so the staged update stays pending and no power
  // action is recorded.
  EXPECT_FALSE(ShutdownWindows(host.Ports(), core.log, false));
  EXPECT_EQ(core.LoggedTexts(), std::vector<std::u16string>{u"Failed to shutdown Windows"});
  EXPECT_TRUE(host.machine->bios().pendingUpdate().has_value());
  EXPECT_TRUE(host.PowerActions().empty());
}

}  // namespace
}  // namespace romwright
