// Whole runs of the host update program on simulated machines: a machine profile, the settings
// and the command line go in; the exit code (SetExitCode=1), the log lines and what the machine
// carries afterwards (firmware, pending request, power actions) come out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "log_file.h"
#include "machine_state.h"
#include "platform/host/host_mutexes.h"
#include "romwright_paths.h"
#include "simulated_machine.h"

namespace e2e {
namespace {

using nlohmann::json;

constexpr char kProgramRomFile[] = "C:\\Korvelant\\Romwright\\image.rom";

struct UpdateCase {
  const char* name;
  json profile;                         // merged over the default machine
  std::string settings;                 // lines after the built-in settings file's
  std::vector<std::string> arguments;   // SetExitCode=1 and LogLevel=2 are always added
  std::function<void(SimulatedMachine&)> prepare;
  int exitCode;
  std::vector<std::string> lines;       // in this order, others may come between
  std::vector<std::string> absent;      // no line contains any of these
  std::string biosAfter;                // the firmware written by the run's restart; "" none
  bool pendingAfter = false;
  std::vector<std::string> powerActions;
};

void WriteSandboxFile(SimulatedMachine& machine, const char* windowsPath, const std::vector<char>& bytes) {
  const std::filesystem::path file = machine.HostPath(windowsPath);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> EmbeddedImage() {
  std::ifstream stream(ROMWRIGHT_EMBEDDED_IMAGE, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void CheckRun(SimulatedMachine& machine, const UpdateCase& c) {
  std::vector<std::string> arguments{"SetExitCode=1", "LogLevel=2"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const ProgramResult result = machine.Run(ROMWRIGHT_PROGRAM, arguments);
  ASSERT_TRUE(result.started) << ROMWRIGHT_PROGRAM;
  ASSERT_FALSE(result.timedOut);
  // A Linux exit status keeps the low 8 bits of the code; the log's last line has all of it.
  EXPECT_EQ(result.exitCode, c.exitCode & 0xFF) << result.standardError;
  // A user's own decision (102, 313) is reported without a box.
  if (c.exitCode == 102 || c.exitCode == 313) {
    EXPECT_EQ(result.standardError.find("[Code="), std::string::npos) << result.standardError;
  }
  const std::vector<std::string> texts = ReadLogFile(machine.HostPath(kDefaultLog)).Texts();
  EXPECT_TRUE(ContainsInOrder(texts, c.lines));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "Romwright terminates. Exit code = " + std::to_string(c.exitCode) + ".");
  for (const std::string& fragment : c.absent) EXPECT_TRUE(NoLineContains(texts, fragment));
  const MachineState state = ReadMachineState(machine.sandbox());
  EXPECT_EQ(state.writtenBiosVersion, c.biosAfter);
  EXPECT_EQ(state.updatePending, c.pendingAfter);
  EXPECT_EQ(state.powerActions, c.powerActions);
}

const std::string kUpdateStarts = "Firmware update continues in BIOS.";
const std::string kReboot = "System will going to reboot.";

std::vector<UpdateCase> Cases() {
  const json downgrade = {{"bios", {{"identity", {{"version", {1, 0, "0x12", 0, 0}}}}}}};
  const json none = json::object();
  const std::string externalRom = "UseExternalRom=1\r\n";
  return {
      {"default update restarts into the new BIOS", none, "", {}, {}, 0,
       {"  BIOS boot mode: UEFI", "  BIOS I/F version: 0.7", "  Current Version : V1.00L10",
        "      New Version : V1.00L11", "Version check OK.", "ROM image verified.", kUpdateStarts, kReboot},
       {"Following error"}, "V1.00L11", false, {"reboot"}},
      {"older BIOS stops with 301", downgrade, "", {}, {}, 301,
       {"Target BIOS is older.", "No need to update.",
        "Following error has occurred: BIOS has already been updated. [Code=301]"},
       {"ROM image verified."}, "", false, {}},
      {"DowngradePolicy=1 runs every check and restarts without the update", downgrade, "DowngradePolicy=1\r\n", {},
       {}, 0,
       {"Target BIOS is older.", "Windows will reboot, but no update.", "Password Encoding current = SHA1, new = SHA1",
        "NVRAM Compatibility is verified by variable size.", "ROM image verified.",
        "No need to update firmware, but reboot Windows."},
       {kUpdateStarts, "MF130A"}, "", false, {"reboot"}},
      {"CheckOnly withdraws the request and keeps Windows running", none, "", {"CheckOnly=1"}, {}, 0,
       {"  MF130A: Err=0x0", "ROM image verified.", "Romwright terminates. Firmware update is canceled."},
       {kUpdateStarts}, "", false, {}},
      {"NoShutdownInTool with option 8 at 1 names shutdown or reboot", none, "", {"NoShutdownInTool=1"}, {}, 0,
       {"ROM image verified.", "Romwright terminates. Firmware update will continue after shutdown or reboot."},
       {kUpdateStarts}, "", true, {}},
      {"NoShutdownInTool with option 8 at 0 names shutdown", none, "", {"NoShutdownInTool=1", "UseShutdownApi=1"}, {},
       0, {"Romwright terminates. Firmware update will continue after shutdown."}, {"or reboot"}, "", true, {}},
      {"UseShutdownApi=1 shuts down and the machine wakes into the new BIOS", none, "", {"UseShutdownApi=1"}, {}, 0,
       {kUpdateStarts, "System will going to shutdown once and wakes up automatically."}, {}, "V1.00L11", false,
       {"shutdown"}},
      {"UseExternalRom without a ROM file stops with 255", none, externalRom, {}, {}, 255,
       {"Following error has occurred: The ROM file is not specified. [Code=255]"}, {"ROM File ="}, "", false, {}},
      {"a missing ROM file stops with 256", none, externalRom, {"missing.rom"}, {}, 256,
       {"  ROM File = C:\\Korvelant\\Romwright\\missing.rom",
        "Following error has occurred: The specified ROM file cannot be read. [Code=256]"},
       {}, "", false, {}},
      {"an empty ROM file stops with 256", none, externalRom, {"image.rom"},
       [](SimulatedMachine& m) { WriteSandboxFile(m, kProgramRomFile, {}); }, 256, {"  ROM File = C:\\Korvelant\\Romwright\\image.rom"}, {}, "", false,
       {}},
      {"an oversized ROM file stops with 256", none, externalRom, {"image.rom"},
       [](SimulatedMachine& m) {
         WriteSandboxFile(m, kProgramRomFile, {});
         std::filesystem::resize_file(m.HostPath(kProgramRomFile), 0x10001001);  // sparse
       },
       256, {"  ROM File = C:\\Korvelant\\Romwright\\image.rom"}, {}, "", false, {}},
      {"a damaged ROM file is refused by the updater", none, externalRom, {"image.rom"},
       [](SimulatedMachine& m) { WriteSandboxFile(m, kProgramRomFile, std::vector<char>(4096, 'x')); }, 1014,
       {"  ROM File = C:\\Korvelant\\Romwright\\image.rom"}, {"  Current ID"}, "", false, {}},
      {"the ROM file updates as the embedded image does", none, externalRom, {"image.rom"},
       [](SimulatedMachine& m) { WriteSandboxFile(m, kProgramRomFile, EmbeddedImage()); }, 0,
       {"  ROM File = C:\\Korvelant\\Romwright\\image.rom", "ROM image verified.", kUpdateStarts}, {},
       "V1.00L11", false, {"reboot"}},
      {"interface major 1 stops with 280 before any identity line", {{"bios", {{"updateInterface", {{"major", 1}}}}}},
       "", {}, {}, 280, {"  BIOS I/F version: 1.7", "Following error has occurred: This model is not supported. [Code=280]"},
       {"  Current ID", "  Model  :"}, "", false, {}},
      {"BIOS result 128 stops with 1005", {{"bios", {{"checkResults", {{"bios", {128}}}}}}}, "", {}, {}, 1005,
       {"CRC error is detected by BIOS."}, {"ROM image verified."}, "", false, {}},
      {"BIOS result 144 stops with 250", {{"bios", {{"checkResults", {{"bios", {144}}}}}}}, "", {}, {}, 250,
       {"Computrace function is different.", "It is treated as an error."}, {}, "", false, {}},
      {"BIOS result 144 with IgnoreComputrace goes on", {{"bios", {{"checkResults", {{"bios", {144}}}}}}},
       "IgnoreComputrace=1\r\n", {}, {}, 0, {"Computrace function is different.", "It is permitted.", kUpdateStarts},
       {}, "V1.00L11", false, {"reboot"}},
      {"a legacy-boot machine says so", {{"windows", {{"bootMode", "Legacy"}}}}, "", {}, {}, 0,
       {"  BIOS boot mode: Legacy", kUpdateStarts}, {}, "V1.00L11", false, {"reboot"}},
      {"without administrator rights the run stops with 330", {{"windows", {{"administrator", false}}}},
       "AdminRequired=1\r\n", {}, {}, 330,
       {"Following error has occurred: Please execute by administrator authority. [Code=330]"},
       {"  BIOS I/F version"}, "", false, {}},
      {"a supervisor password unattended stops with 310", {{"bios", {{"passwords", {{"supervisor", "Secret1"}}}}}},
       "PreserveNVRAM=0\r\n", {"UiMode=1"}, {}, 310,
       {"Failed because BIOS Supervisor Password is set in non-interactive mode",
        "Following error has occurred: Supervisor Password is set in Setup Utility. [Code=310]"},
       {"ROM image verified."}, "", false, {}},
      {"the right supervisor password lets the update go on",
       {{"bios", {{"passwords", {{"supervisor", "Secret1"}}}}}, {"dialogs", {{"password", {{{"type", "Secret1"}}}}}}},
       "PreserveNVRAM=0\r\n", {}, {}, 0, {"ROM image verified.", kUpdateStarts}, {"Supervisor Password check failed."},
       "V1.00L11", false, {"reboot"}},
      {"a wrong password and Cancel in its warning stop with 313 without a box",
       {{"bios", {{"passwords", {{"supervisor", "Secret1"}}}}},
        {"dialogs", {{"password", {{{"type", "wrong"}, {"warning", "cancel"}}}}}}},
       "PreserveNVRAM=0\r\n", {}, {}, 313,
       {"Following error has occurred: Supervisor Password check is canceled. [Code=313]"},
       {"ROM image verified."}, "", false, {}},
      {"a locked supervisor password stops with 311", {{"bios", {{"passwords", {{"supervisor", "Secret1"}, {"supervisorLocked", true}}}}}},
       "PreserveNVRAM=0\r\n", {}, {}, 311,
       {"Following error has occurred: Supervisor password has been entered 3 times incorrectly - supervisor password "
        "will not be recognized you turn your computer on and off. [Code=311]"},
       {"ROM image verified."}, "", false, {}},
      {"an unusable LimitModelRegEx stops the run", none, "LimitModelRegEx=(KV\r\n", {}, {}, 1017,
       {"Model number regular expression: (KV", "Regular expression of LimitModelRegEx cannot be used (does not compile): (KV",
        "Following error has occurred: An unexpected error has occurred.  [Code=1017]"},
       {"ROM image verified."}, "", false, {}},
  };
}

TEST(RomwrightUpdateE2eTest, Cases) {
  for (const UpdateCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    SimulatedMachine machine;
    machine.profile()["dialogs"]["confirmUpdate"] = "ok";
    machine.profile().merge_patch(c.profile);
    if (!c.settings.empty()) machine.SetSettingsLines(c.settings);
    if (c.prepare) c.prepare(machine);
    CheckRun(machine, c);
  }
}

// The second run on the updated machine finds nothing to do.
TEST(RomwrightUpdateE2eTest, SecondRunFindsTheBiosUpdated) {
  SimulatedMachine machine;
  machine.profile()["dialogs"]["confirmUpdate"] = "ok";
  CheckRun(machine, {"first run", json::object(), "", {}, {}, 0, {kUpdateStarts, kReboot}, {}, "V1.00L11", false,
                     {"reboot"}});
  CheckRun(machine, {"second run", json::object(), "", {}, {}, 300,
                     {"  Current Version : V1.00L11", "Version is same.", "No need to update."},
                     {}, "V1.00L11", false, {"reboot"}});
}

// NVRAM hashes that differ: CheckNvramCompatibility=2 changes the settings file and goes on (the
// settings file is kept here by a failing delete so that it can be read), 1 refuses with 286.
TEST(RomwrightUpdateE2eTest, DifferingNvramHashesFallBackOrRefuse) {
  const json differentHash = {{"driver",
                               {{"DriverVersion", "1.0.800.0"},
                                {"miscTable", {{"entries", {{"30", "28 00 00 00 00 00 00 00 11 11 11 11 11 11 11 11 11 11 11 11 "
                                                                   "11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11"}}}}}}}};
  const std::vector<std::string> incompatible = {
      "Current NVRAM Hash = 1111111111111111111111111111111111111111111111111111111111111111",
      "    New NVRAM Hash = a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf",
      "NVRAM is incompatible, checked by NVRAM Hash."};
  {
    SCOPED_TRACE("fall back");
    SimulatedMachine machine;
    machine.profile().merge_patch(differentHash);
    machine.profile()["dialogs"]["confirmUpdate"] = "ok";
    machine.SetSettingsLines("CheckNvramCompatibility=2\r\n");
    machine.AddFileFault(kTempSettings, "delete", kAccessDenied);
    std::vector<std::string> lines = incompatible;
    lines.insert(lines.end(), {"Changing to PreserveNVRAM=0 and PreserveSetup=1",
                               "Hard Disk Lock check is skipped because SVP will be preserved.", kUpdateStarts});
    CheckRun(machine, {"", json::object(), "", {}, {}, 0, lines, {}, "V1.00L11", false, {"reboot"}});
    std::ifstream stream(machine.HostPath(kTempSettings), std::ios::binary);
    const std::string settings((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("PreserveNVRAM=0\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("PreserveSetup=1\r\n"), std::string::npos) << settings;
  }
  {
    SCOPED_TRACE("refusal");
    SimulatedMachine machine;
    machine.profile().merge_patch(differentHash);
    std::vector<std::string> lines = incompatible;
    lines.insert(lines.end(), {"This is treated as an error.", "Following error has occurred: This model is not supported. [Code=286]"});
    CheckRun(machine, {"", json::object(), "", {}, {}, 286, lines, {"Size of Setup"}, "", false, {}});
  }
}

// A second instance ends at once: nothing is shown, nothing logged, exit code 0.
TEST(RomwrightUpdateE2eTest, SecondInstanceEndsQuietly) {
  SimulatedMachine machine;
  platform::host::HostMutexes mutexes(machine.sandbox());
  std::unique_ptr<platform::NamedMutex> held;
  bool existed = false;
  ASSERT_EQ(mutexes.Create(u"Global\\Korvelant BIOS Update Global Mutex", true, held, existed), 0u);
  const ProgramResult result = machine.Run(ROMWRIGHT_PROGRAM, {"SetExitCode=1"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError.find("[MessageBox]"), std::string::npos) << result.standardError;
  EXPECT_FALSE(machine.Exists(kDefaultLog));
  EXPECT_FALSE(ReadMachineState(machine.sandbox()).updatePending);
}

}  // namespace
}  // namespace e2e
