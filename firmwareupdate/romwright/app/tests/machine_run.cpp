#include "machine_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/text.h"
#include "platform/common/command_line_rules.h"
#include "platform/host/machine_ports.h"
#include "romwright/app/romwright_run.h"
#include "simulator/machine/machine_profile.h"
#include "simulator/machine/sandbox.h"
#include "simulator/simulated_machine/simulated_machine.h"

namespace romwright::testing_support {
namespace {

constexpr char kBuiltInSettings[] = "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n";
constexpr size_t kTimestampUnits = 20;

std::vector<std::u16string> ReadLog(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2) {
    const std::u16string line = text.substr(start, end - start);
    lines.push_back(line.size() >= kTimestampUnits ? line.substr(kTimestampUnits) : line);
  }
  return lines;
}

}  // namespace

MachineRun::MachineRun() : sandbox_(folder_.path() / "sandbox"), profile_({{"localTime", "2024-03-05T07:08:09"}}) {}

void MachineRun::SetSettingsLines(const std::string& lines) {
  std::ofstream(folder_.path() / "settings.ini", std::ios::binary) << kBuiltInSettings << lines;
  profile_["payloads"]["3000"] = (folder_.path() / "settings.ini").string();
}

MachineRunResult MachineRun::Run(const std::vector<std::u16string>& arguments, CompanionChecks* companions) {
  MachineRunResult result;
  nlohmann::json overlay = profile_;
  overlay["sandbox"] = sandbox_.string();
  simulator::machine::MachineProfile machineProfile;
  std::unique_ptr<simulator::SimulatedMachine> machine;
  if (!simulator::machine::ParseMachineProfile(overlay.dump(), folder_.path(), machineProfile, result.machineError) ||
      !simulator::machine::PrepareSandbox(machineProfile, result.machineError) ||
      !simulator::SimulatedMachine::Build(std::move(machineProfile), machine, result.machineError)) {
    return result;
  }
  result.machineBuilt = true;
  std::vector<std::u16string> commandLine{machine->profile().folders.program};
  commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
  platform::host::MachinePorts host(*machine, platform::common::JoinCommandLine(commandLine), false);
  {
    CRomwrightRun run(RomwrightPortsOf(host.platform()), {[](uint32_t) {}, companions});
    result.exitCode = run.Run();
  }
  result.log = ReadLog(sandbox_ / kDefaultLogPath);
  return result;
}

::testing::AssertionResult HasLinesInOrder(const std::vector<std::u16string>& lines,
                                           const std::vector<std::u16string>& expected) {
  size_t next = 0;
  for (const std::u16string& line : lines) {
    if (next < expected.size() && line == expected[next]) ++next;
  }
  if (next == expected.size()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "missing (in order) \"" << base::ToUtf8(expected[next]) << "\"; the log holds:";
  for (const std::u16string& line : lines) failure << "\n  \"" << base::ToUtf8(line) << "\"";
  return failure;
}

}  // namespace romwright::testing_support
